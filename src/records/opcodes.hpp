// Parameter-code opcodes, one numbering for both encodings (record form and
// pair form); 7, 9 and every other value are unassigned.
#pragma once

#include <cstdint>

namespace pendrix {

enum Opcode : int32_t {
    op_nop = 0,
    op_param = 1,
    op_const = 2,
    op_add = 3,
    op_neg = 4,
    op_mul = 5,
    op_recip = 6,
    op_sum = 8,
    op_fixed = 10,
};

}  // namespace pendrix
