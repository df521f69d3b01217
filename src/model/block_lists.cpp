// Doubly linked lists of int32 node numbers: chaining ranges of nodes, moving blocks between
// lists, gathering a block's nodes and walking to its last node.
#include "module/entry.hpp"

PENDRIX_ENTRY(623, (I(n), OUT(i32, next), OUT(i32, prev)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(624, (I(to_head), I(from_head), I(first), OUTR(i32, next), I(to_size), I(count), OUTR(i32, prev)),
              (V(to_head), V(from_head), V(to_size)),
              NOT_BUILT);

PENDRIX_ENTRY(625, (I(cur), IN(i32, next), I(count), I(off), OUT(i32, target)),
              (V(cur)),
              NOT_BUILT);

PENDRIX_ENTRY(626, (I(cur), IN(i32, next), I(count), I(off), OUT(i32, target)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(627, (I(cur), I(maxid), IN(i32, next), I(count)),
              (V(cur), V(maxid)),
              NOT_BUILT);

PENDRIX_ENTRY(628, (I(cur), IN(i32, next), I(count)),
              (V(cur)),
              NOT_BUILT);

PENDRIX_ENTRY(629, (I(begin), I(end), OUT(i32, next), OUT(i32, prev)),
              (),
              NOT_BUILT);

