// Doubly linked lists of int32 node numbers: chaining ranges of nodes, moving blocks between
// lists, gathering a block's nodes and walking to its last node.
//
// next[v] and prev[v] are the neighbours of node v, -1 meaning none.  Heads and sizes are the
// caller's: they come in as scalars and go back updated.
#include "module/entry.hpp"

namespace pendrix::model {
namespace {

// Links begin .. end-1 in order; the outer links prev[begin] and next[end-1] are the caller's.
// The bound end-1 is taken in 64 bits, so the most negative end links nothing.
void chain(int32_t begin, int32_t end, Array<int32_t> next, Array<int32_t> prev) {
    const int64_t last = int64_t(end) - 1;
    for (int32_t i = begin; i < last; ++i) {
        next[i] = i + 1;
        prev[i + 1] = i;
    }
}

// The node count-1 steps after cur (cur itself for count <= 1).
template <class T>
int32_t last_node(int32_t cur, Array<T> next, int32_t count) {
    for (int32_t s = 1; s < count; ++s) cur = next[cur];
    return cur;
}

// Unlinks the block first .. (count nodes) from its list and links it in front of to_head.
// The links inside the block stay, so it keeps its order.
void move_block(int32_t& to_head, int32_t& from_head, int32_t first, Array<int32_t> next, int32_t& to_size,
                int32_t count, Array<int32_t> prev) {
    const int32_t last = last_node(first, next, count);
    const int32_t before = prev[first];
    const int32_t after = next[last];
    if (before < 0)
        from_head = after;
    else
        next[before] = after;
    if (after >= 0) prev[after] = before;
    prev[first] = -1;
    next[last] = to_head;
    if (to_head >= 0) prev[to_head] = last;
    to_size = wrap_add(to_size, count);
    to_head = first;
}

// target[off+i] = the i-th node of the block; returns the node after it (-1 at a list's end).
int32_t gather_block(int32_t cur, Array<const int32_t> next, int32_t count, int32_t off, Array<int32_t> target) {
    for (int32_t i = 0; i < count; ++i) {
        target.at(off, i) = cur;
        cur = next[cur];
    }
    return cur;
}

// The last node of the block and the largest node met after the start node.
void last_node_and_max(int32_t& cur, int32_t& maxid, Array<const int32_t> next, int32_t count) {
    for (int32_t s = 1; s < count; ++s) {
        cur = next[cur];
        if (cur > maxid) maxid = cur;
    }
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;

PENDRIX_ENTRY(623, (I(n), OUT(i32, next), OUT(i32, prev)),
              (),
              chain(0, n, next, prev));

PENDRIX_ENTRY(624,
              (I(to_head), I(from_head), I(first), OUTR(i32, next), I(to_size), I(count), OUTR(i32, prev)),
              (V(to_head), V(from_head), V(to_size)),
              move_block(to_head, from_head, first, next, to_size, count, prev));

PENDRIX_ENTRY(625, (I(cur), IN(i32, next), I(count), I(off), OUT(i32, target)),
              (V(cur)),
              cur = gather_block(cur, next, count, off, target));

PENDRIX_ENTRY(626, (I(cur), IN(i32, next), I(count), I(off), OUT(i32, target)),
              (),
              gather_block(cur, next, count, off, target));

PENDRIX_ENTRY(627, (I(cur), I(maxid), IN(i32, next), I(count)),
              (V(cur), V(maxid)),
              last_node_and_max(cur, maxid, next, count));

PENDRIX_ENTRY(628, (I(cur), IN(i32, next), I(count)),
              (V(cur)),
              cur = last_node(cur, next, count));

PENDRIX_ENTRY(629, (I(begin), I(end), OUT(i32, next), OUT(i32, prev)),
              (),
              chain(begin, end, next, prev));
