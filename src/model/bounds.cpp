// Domains turned into per-element lower and upper bounds: one value for every element, one
// value per element, or a sparse list of multi-indexes with their values.
//
// Bounds are indexed by the element's row-major position in its shape.  A sparse entry's
// position is the sum of its coordinates times the strides, in int32 as every position of a
// bound array is (the caller keeps them below 2^31).  Only the positions a domain names are
// written; entries are taken in order, so of two entries on one element the later one stays.
#include "module/entry.hpp"
#include "records/record.hpp"

namespace pendrix::model {
namespace {

// The position of row `entry` of the multi-index table under the given int32 strides.
template <class Strides>
int32_t entry_position(Matrix<const int32_t> domsp, int64_t entry, int32_t nd, const Strides& stride) {
    int32_t h = 0;
    for (int32_t k = 0; k < nd; ++k) h = wrap_add(h, wrap_mul(domsp(entry, k), int32_t(stride[k])));
    return h;
}

// Row-major int32 strides of the nd extents shape[0..nd-1]: s[nd-1] = 1, s[k] = s[k+1]*shape[k+1].
// With nd <= 0 there is no axis and nothing is written.
void row_major_strides(Seg<const int32_t> shape, int32_t nd, ScratchArray<int32_t>& s) {
    if (nd <= 0) return;
    s[nd - 1] = 1;
    for (int32_t k = nd - 2; k >= 0; --k) s[k] = wrap_mul(s[k + 1], shape[k + 1]);
}

struct Domain {
    Array<const double> lb, ub;
    Matrix<const int32_t> sp;
};

Status domain_bounds(Array<double> bl, Array<double> bu, const Domain& dom, int32_t nobounds, int32_t scalardom,
                     int32_t nd, int32_t n, Seg<const int32_t> shape) {
    if (scalardom != 0) {
        for (int32_t i = 0; i < n; ++i) {
            bl[i] = dom.lb[0];
            bu[i] = dom.ub[0];
        }
    } else if (nobounds != 0) {
        // The caller leaves these bounds as they are.
    } else if (!dom.sp.absent()) {
        // The shape is read only when there are entries to place.
        const int32_t entries = int32_t(dom.lb.size());
        if (entries <= 0) return Status::ok;
        ScratchArray<int32_t> stride(nd);
        if (!stride.ok()) return Status::no_memory;
        row_major_strides(shape, nd, stride);
        for (int32_t i = 0; i < entries; ++i) {
            const int32_t h = entry_position(dom.sp, i, nd, stride);
            bl[h] = dom.lb[i];
            bu[h] = dom.ub[i];
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            bl[i] = dom.lb[i];
            bu[i] = dom.ub[i];
        }
    }
    return Status::ok;
}

// One bound array from a sparse domain: b[h] = dombnd[r] for each row r of the table.
void scatter_bound(Array<double> b, Array<const double> dombnd, Matrix<const int32_t> domsp, int32_t nd,
                   Array<const int32_t> stride) {
    if (domsp.absent()) return;
    for (int32_t r = 0; r < domsp.extent0; ++r) b[entry_position(domsp, r, nd, stride)] = dombnd[r];
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;
using pendrix::records::seg;

// The caller keeps every position and partial sum below 2^31: they are formed in int32.
PENDRIX_ENTRY(76,
              (OUT(f64, bl), OUT(f64, bu),
               I(nobounds),
               IN(f64, domlb),
               I(scalardom),
               IN2(i32, domsp), IN(f64, domub),
               I(nd), I(n),
               IN(i32, ri32),
               I(shape_base)),
              (),
              return domain_bounds(bl, bu, Domain{domlb, domub, domsp}, nobounds, scalardom, nd, n,
                                   seg(ri32, shape_base)));

// The caller keeps every position and partial sum below 2^31: they are formed in int32.
PENDRIX_ENTRY(94, (OUT(f64, b), IN(f64, dombnd), IN2(i32, domsp), I(nd), IN(i32, stride)),
              (),
              scatter_bound(b, dombnd, domsp, nd, stride));
