// Semidefinite variables added in blocks: their numbers, and one element record per
// lower-triangle entry of each variable, column by column.
//
// A variable of order d owns d(d+1)/2 consecutive records; entry (i, j), i >= j, sits at
// offset i + j(2d-j-1)/2 from its first record, so each column starts on the diagonal.
// Expressions refer to record p through the native index ~p.
#include "module/entry.hpp"

namespace pendrix::model {
namespace {

void number_variables(Array<int32_t> barvaridxs, int32_t first, int32_t nvar) {
    for (int32_t i = 0; i < nvar; ++i) barvaridxs[i] = wrap_add(first, i);
}

struct ElementTable {
    Array<int32_t> barj, i, j;
};

// Writes the records of nvar variables of order `dimension` from the block's first
// position p0 = barvar_block_elm_ptr[blockidx] on, their positions into nativeidxs (from 0),
// and the order of each variable into barvar_dim.
void create_block(const ElementTable& elm, Array<const int32_t> barvar_block_elm_ptr, Array<int32_t> barvar_dim,
                  Array<int64_t> nativeidxs, int32_t blockidx, int32_t dimension, int32_t first, int32_t nvar) {
    if (nvar <= 0) return;
    const int64_t p0 = barvar_block_elm_ptr[blockidx];
    int64_t k = 0;  // runs over the whole block
    for (int32_t b = 0; b < nvar; ++b) {
        const int32_t var = wrap_add(first, b);
        for (int32_t c = 0; c < dimension; ++c)
            for (int32_t r = c; r < dimension; ++r) {
                const int64_t p = p0 + k;
                elm.barj[p] = var;
                elm.i[p] = r;
                elm.j[p] = c;
                nativeidxs[k] = p;
                ++k;
            }
    }
    for (int32_t b = 0; b < nvar; ++b) barvar_dim[int64_t(first) + b] = dimension;
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;

PENDRIX_ENTRY(7, (OUT(i32, barvaridxs), I(first), I(nvar)),
              (),
              number_variables(barvaridxs, first, nvar));

PENDRIX_ENTRY(8,
              (OUT(i32, barvar_block_elm_barj), OUT(i32, barvar_block_elm_i), OUT(i32, barvar_block_elm_j),
               IN(i32, barvar_block_elm_ptr), OUT(i32, barvar_dim),
               I(blockidx), I(dimension), I(first),
               OUT(i64, nativeidxs), I(nvar)),
              (),
              create_block(ElementTable{barvar_block_elm_barj, barvar_block_elm_i, barvar_block_elm_j},
                           barvar_block_elm_ptr, barvar_dim, nativeidxs, blockidx, dimension, first, nvar));
