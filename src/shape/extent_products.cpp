// Extent products of shapes: seeded products over a range of an int32 shape
// vector (a plain array or a shape segment on a work stack), in int32 or
// int64 by the width of the seed.
#include "module/entry.hpp"
#include "shape/shape_kernels.hpp"

using namespace pendrix::shape;

// ---- whole: every entry of the array --------------------------------------

PENDRIX_ENTRY(0, (I(acc), IN(i32, shape)), (V(acc)), acc = whole_product(acc, shape));
// Has the same signature and body as entry 0. An edit to this line changes entry 57 alone, while
// an edit to whole_product changes every entry in this section. An empty shape leaves no factors,
// so the seed comes back as it was.
PENDRIX_ENTRY(57, (I(acc), IN(i32, shape)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(184, (I(acc), IN(i32, shape)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(560, (I(acc), IN(i32, vals)), (V(acc)), acc = whole_product(acc, vals));
// Here the array comes before the seed. The body names its arguments, so the order in the
// parameter list is the only difference from the entries above, and callers depend on it.
PENDRIX_ENTRY(187, (IN(i32, shape), I(acc)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(255, (IN(i32, shape), I(acc)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(256, (IN(i32, shape), I(acc)), (V(acc)), acc = whole_product(acc, shape));

// L makes the seed, and so the product, int64. With seed 1 and shape {65536, 65536} the result is
// 4294967296, which an int32 seed could not hold, so these entries can't be swapped for the I(acc)
// ones.
PENDRIX_ENTRY(161, (IN(i32, shape), L(acc)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(243, (IN(i32, shape), L(acc)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(262, (IN(i32, shape), L(acc)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(274, (IN(i32, dims), L(acc)), (V(acc)), acc = whole_product(acc, dims));
PENDRIX_ENTRY(281, (IN(i32, dim), L(acc)), (V(acc)), acc = whole_product(acc, dim));
PENDRIX_ENTRY(595, (IN(i32, dims_), L(acc)), (V(acc)), acc = whole_product(acc, dims_));
PENDRIX_ENTRY(603, (IN(i32, dims_), L(acc)), (V(acc)), acc = whole_product(acc, dims_));
// Int64 again, but with the seed first, as in the int32 entries at the top.
PENDRIX_ENTRY(270, (L(acc), IN(i32, shape)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(271, (L(acc), IN(i32, shape)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(272, (L(acc), IN(i32, shape)), (V(acc)), acc = whole_product(acc, shape));
PENDRIX_ENTRY(273, (L(acc), IN(i32, shape)), (V(acc)), acc = whole_product(acc, shape));

// ---- prefix: entries 0 to n-1 ---------------------------------------------

PENDRIX_ENTRY(50, (I(acc), I(n), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
// The count is passed in, not taken from the array, so entries from n onward have no effect: seed
// 1, n = 2 and shape {2, 3, 4} give 6. With n = 0 the seed is returned.
PENDRIX_ENTRY(87, (I(acc), I(n), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(141, (I(acc), I(n), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(150, (I(acc), I(n), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(154, (I(acc), I(n), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(204, (I(acc), I(n), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(248, (I(acc), I(n), IN(i32, resshape)), (V(acc)), acc = prefix_product(acc, n, resshape));
PENDRIX_ENTRY(305, (I(acc), I(n), IN(i32, rshape)), (V(acc)), acc = prefix_product(acc, n, rshape));
// Count first, then seed. Both are int32, so a caller that swaps them gets no type error, just a
// wrong product.
PENDRIX_ENTRY(51, (I(n), I(acc), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(63, (I(n), I(acc), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(88, (I(n), I(acc), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(192, (I(n), I(acc), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
// The seed comes last here, after the array.
PENDRIX_ENTRY(200, (I(n), IN(i32, shape), I(acc)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(576, (I(n), IN(i32, shape), I(acc)), (V(acc)), acc = prefix_product(acc, n, shape));

// The int64 seed sits between the count and the array; n stays int32 because it counts axes, not
// elements.
PENDRIX_ENTRY(78, (I(n), L(acc), IN(i32, shape)), (V(acc)), acc = prefix_product(acc, n, shape));
PENDRIX_ENTRY(288, (I(n), L(acc), IN(i32, rshape)), (V(acc)), acc = prefix_product(acc, n, rshape));
PENDRIX_ENTRY(586, (I(n), IN(i32, shape), L(acc)), (V(acc)), acc = prefix_product(acc, n, shape));

// ---- range: entries axis+1 to end-1 ---------------------------------------

PENDRIX_ENTRY(52, (I(axis), I(acc), I(end), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
// Entry `axis` itself is left out: seed 1, axis = 0, end = 3 and shape {2, 3, 4} give 3 * 4 = 12.
// When axis + 1 >= end the range is empty and the seed is returned.
PENDRIX_ENTRY(89, (I(axis), I(acc), I(end), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
PENDRIX_ENTRY(194, (I(axis), I(acc), I(end), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
// Both bounds come before the seed. All three scalars are int32, so only their position tells them
// apart.
PENDRIX_ENTRY(64, (I(axis), I(end), I(acc), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
PENDRIX_ENTRY(65, (I(axis), I(end), I(acc), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
PENDRIX_ENTRY(193, (I(axis), I(end), I(acc), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
// Seed first. Because the result is seeded, a prefix product with n = axis can be fed in here to
// leave out one axis: for {2, 3, 4, 5} and axis = 1 the prefix gives 2, and going on to end = 4
// gives 2 * 4 * 5 = 40.
PENDRIX_ENTRY(151, (I(acc), I(axis), I(end), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
PENDRIX_ENTRY(155, (I(acc), I(axis), I(end), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
PENDRIX_ENTRY(205, (I(acc), I(axis), I(end), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
PENDRIX_ENTRY(249, (I(acc), I(axis), I(end), IN(i32, resshape)), (V(acc)),
              acc = range_product(acc, axis, end, resshape));

// Int64 seed after both bounds.
PENDRIX_ENTRY(79, (I(axis), I(end), L(acc), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
// Int64 seed between the two bounds, so `axis` and `end` are not next to each other in the
// argument list.
PENDRIX_ENTRY(80, (I(axis), L(acc), I(end), IN(i32, shape)), (V(acc)),
              acc = range_product(acc, axis, end, shape));
PENDRIX_ENTRY(289, (I(axis), L(acc), I(end), IN(i32, rshape)), (V(acc)),
              acc = range_product(acc, axis, end, rshape));

// ---- tail: entries axis+1 to the end of the array -------------------------

PENDRIX_ENTRY(142, (I(acc), I(axis), IN(i32, shape)), (V(acc)), acc = tail_product(acc, axis, shape));
// No end is passed, so the array's own length closes the range. The array must therefore hold just
// the axes wanted: spare slots after the last axis would be multiplied in.
PENDRIX_ENTRY(152, (I(acc), I(axis), IN(i32, shape)), (V(acc)), acc = tail_product(acc, axis, shape));
PENDRIX_ENTRY(156, (I(acc), I(axis), IN(i32, shape)), (V(acc)), acc = tail_product(acc, axis, shape));
PENDRIX_ENTRY(228, (I(acc), I(axis), IN(i32, shape0)), (V(acc)), acc = tail_product(acc, axis, shape0));

// ---- two axes left out, box, padded prefix ---------------------------------

PENDRIX_ENTRY(77, (I(axis1), I(axis2), I(n), I(acc), IN(i32, shape)), (V(acc)),
              acc = product_without_two(acc, axis1, axis2, n, shape));

// The number of axes comes from nd, not from the length of either vector, so both `first` and
// `last` need an entry for each of the nd axes.
PENDRIX_ENTRY(178, (IN(i32, first), IN(i32, last), I(nd), I(acc)), (V(acc)),
              acc = box_product(acc, first, last, nd));
PENDRIX_ENTRY(253, (IN(i32, firsta), IN(i32, lasta), I(nd), I(acc)), (V(acc)),
              acc = box_product(acc, firsta, lasta, nd));

// Takes the same arguments as a plain prefix entry but goes through padded_prefix_product, so it
// should not be merged with the prefix entries above.
PENDRIX_ENTRY(226, (I(acc), I(n), IN(i32, shape0)), (V(acc)),
              acc = padded_prefix_product(acc, n, shape0));

// ---- segment: entries 0 to n-1 of a shape segment on a stack --------------

PENDRIX_ENTRY(410, (I(acc), I(n), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
// The array is a whole stack, so its length says nothing about the shape; n and shape_base
// together mark out the segment. For n <= 0 the seed is returned.
PENDRIX_ENTRY(417, (I(acc), I(n), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
PENDRIX_ENTRY(514, (I(acc), I(n), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
PENDRIX_ENTRY(520, (I(acc), I(n), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
// Count before seed, both int32.
PENDRIX_ENTRY(423, (I(n), I(acc), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
// Reads the r-stack instead of the w-stack, and the array comes before its base.
PENDRIX_ENTRY(75, (I(n), I(acc), IN(i32, ri32), I(rshape_base)), (V(acc)),
              acc = segment_product(acc, n, ri32, rshape_base));

// Int64 seed for a segment whose element count may pass the int32 range.
PENDRIX_ENTRY(342, (I(n), L(acc), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
PENDRIX_ENTRY(346, (I(n), L(acc), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
PENDRIX_ENTRY(448, (I(n), L(acc), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
// The base comes before the int64 seed here.
PENDRIX_ENTRY(492, (I(n), I(shape_base), L(acc), IN(i32, wi32)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));
// Seed first and count last, after the stack.
PENDRIX_ENTRY(527, (L(acc), I(shape_base), IN(i32, wi32), I(n)), (V(acc)),
              acc = segment_product(acc, n, wi32, shape_base));

// ---- segment range: entries axis+1 to end-1 of a shape segment ------------

PENDRIX_ENTRY(411, (I(acc), I(axis), I(end), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_range_product(acc, axis, end, wi32, shape_base));
// `axis` and `end` count from the start of the segment, not of the stack, so they keep their
// values wherever the segment lies. An empty range returns the seed.
PENDRIX_ENTRY(420, (I(acc), I(axis), I(end), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_range_product(acc, axis, end, wi32, shape_base));
PENDRIX_ENTRY(515, (I(acc), I(axis), I(end), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_range_product(acc, axis, end, wi32, shape_base));
PENDRIX_ENTRY(521, (I(acc), I(axis), I(end), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_range_product(acc, axis, end, wi32, shape_base));
// Bounds before the seed, as in entries 64, 65 and 193 for plain arrays.
PENDRIX_ENTRY(424, (I(axis), I(end), I(acc), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = segment_range_product(acc, axis, end, wi32, shape_base));

// Int64 seed with both bounds after the stack; it can carry on from the result of entry 527, which
// lays out its arguments in the same way.
PENDRIX_ENTRY(528, (L(acc), I(shape_base), IN(i32, wi32), I(axis), I(end)), (V(acc)),
              acc = segment_range_product(acc, axis, end, wi32, shape_base));
// Same product as entry 528, but `end` moves up next to the seed while `axis` stays last, so the
// bounds arrive in reverse order.
PENDRIX_ENTRY(529, (L(acc), I(end), I(shape_base), IN(i32, wi32), I(axis)), (V(acc)),
              acc = segment_range_product(acc, axis, end, wi32, shape_base));

// ---- count-seeded, flagged and size-test segment products ------------------

// The element count of the r-stack shape: n times its n extents (n itself
// for n <= 0).
PENDRIX_ENTRY(45, (I(n), IN(i32, ri32), I(rshape_base)), (V(n)),
              n = segment_product(n, n, ri32, rshape_base));

// The flag is passed through, normalised to a truth value.
PENDRIX_ENTRY(541, (I(n), I(flag), I(acc), I(shape_base), IN(i32, wi32)), (B(flag), V(acc)),
              acc = segment_product(acc, n, wi32, shape_base); flag = flag != 0);

// The incoming `exceeds` is not read.
PENDRIX_ENTRY(373, (I(n), I(exceeds), I(limit), I(shape_base), IN(i32, wi32)), (B(exceeds)),
              exceeds = size_exceeds(n, limit, wi32, shape_base));
