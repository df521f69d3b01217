// The shared steps of the entry frame: acquire, release and result.
#include "frame.hpp"

#include <cstring>

namespace pendrix {
namespace {

// log2 of the element size: strides and lengths are divided by shifting.
constexpr int elem_shift(Elem e) {
    switch (e) {
        case Elem::i32: return 2;
        case Elem::i64: return 3;
        case Elem::f64: return 3;
        case Elem::list: return 3;
        case Elem::none: break;
    }
    return 0;
}

// Only the first character of the format is examined (a byte-order or size
// prefix therefore fails); an object list's format must be exactly "O".
bool format_matches(const Py_buffer& v, Elem e) {
    const char* f = v.format ? v.format : "B";
    switch (e) {
        case Elem::i32: return f[0] == 'i';
        case Elem::i64: return f[0] == 'q' || f[0] == 'l';
        case Elem::f64: return f[0] == 'd';
        case Elem::list: return f[0] == 'O' && f[1] == '\0';
        case Elem::none: break;
    }
    return false;
}

// Element stride of one axis: the byte stride divided by the element size,
// signed, so reversed views work.  A byte stride that is not a multiple of
// the element size cannot be addressed element-wise and fails the check.
bool element_stride(Py_ssize_t byte_stride, int shift, int64_t& out) {
    if ((byte_stride & ((Py_ssize_t(1) << shift) - 1)) != 0) return false;
    out = int64_t(byte_stride) >> shift;  // exact: the low bits are zero
    return true;
}

// Elements are read and written through typed references, so a buffer with
// elements must start on a multiple of the element size.  An empty buffer is
// never dereferenced, whatever its pointer (an empty array.array exports a
// shared one-byte-aligned one).
bool aligned(const Py_buffer& v, int shift) {
    return v.len == 0 || (reinterpret_cast<uintptr_t>(v.buf) & ((uintptr_t(1) << shift) - 1)) == 0;
}

// The array check, and the kernel's view of a buffer that passes it.
bool check_and_fill(const Py_buffer& v, Elem e, int rank, bool written, RawArray& r) {
    if (v.ndim != rank || v.suboffsets != nullptr || (written && v.readonly) || !format_matches(v, e))
        return false;
    const int shift = elem_shift(e);
    if (!aligned(v, shift)) return false;
    if (rank == 1) {
        int64_t stride = 1;
        if (v.strides != nullptr && !element_stride(v.strides[0], shift, stride)) return false;
        r = RawArray{v.buf, stride, 0, int64_t(v.len) >> shift, 0, 0};
        return true;
    }
    // Rank 2: without strides the exporter is C-contiguous.
    int64_t s0 = v.shape ? int64_t(v.shape[1]) : 0, s1 = 1;
    if (v.strides != nullptr &&
        (!element_stride(v.strides[0], shift, s0) || !element_stride(v.strides[1], shift, s1)))
        return false;
    r = RawArray{v.buf, s0, s1, int64_t(v.len) >> shift,
                 v.shape ? int32_t(uint32_t(uint64_t(v.shape[0]))) : 0,
                 v.shape ? int32_t(uint32_t(uint64_t(v.shape[1]))) : 0};
    return true;
}

void set_check_error(const char* name) {
    PyErr_Format(PyExc_ValueError, "Invalid array shape or type for argument '%s'", name);
}

bool get_view(PyObject* obj, Py_buffer& view) {
    return PyObject_GetBuffer(obj, &view, PyBUF_FULL_RO) == 0;
}

void release_items(ListItem* items, Py_ssize_t count) {
    for (Py_ssize_t j = 0; j < count; ++j) PyBuffer_Release(&items[j].view);
    std::free(items);
}

void release_one(Held& h) {
    if (h.items != nullptr) release_items(h.items, h.nitems);
    h.items = nullptr;
    h.nitems = 0;
    PyBuffer_Release(&h.view);
}

void release_newest_first(Held* held, int count) {
    for (int k = count - 1; k >= 0; --k) release_one(held[k]);
}

bool holds(const Cond& c, const Slot* slots) {
    if (c.op == CondOp::always_optional) return false;
    if (c.op == CondOp::always_required) return true;
    const Slot& s = slots[c.arg];
    const int64_t v = c.int64 ? s.L : int64_t(s.i);
    switch (c.op) {
        case CondOp::eq: return v == c.value;
        case CondOp::ne: return v != c.value;
        case CondOp::lt: return v < c.value;
        case CondOp::le: return v <= c.value;
        case CondOp::gt: return v > c.value;
        case CondOp::ge: return v >= c.value;
        default: return true;
    }
}

bool is_required(const ArraySpec& a, const Slot* slots) { return holds(a.need, slots) && holds(a.also, slots); }

// Unpacks an object list whose own view `h.view` passed its check.  On
// failure everything it made is released, the list's view included.
bool unpack_list(const ArraySpec& a, Held& h) {
    const Py_ssize_t m = h.view.len / Py_ssize_t(sizeof(PyObject*));
    if (m <= 0) return true;
    const Py_ssize_t step = h.view.strides ? h.view.strides[0] : Py_ssize_t(sizeof(PyObject*));
    auto* items = static_cast<ListItem*>(frame_calloc(size_t(m), sizeof(ListItem)));
    if (items == nullptr) {
        PyBuffer_Release(&h.view);
        PyErr_NoMemory();
        return false;
    }
    for (Py_ssize_t j = 0; j < m; ++j) {
        PyObject* obj;
        std::memcpy(&obj, static_cast<char*>(h.view.buf) + j * step, sizeof(obj));
        ListItem& item = items[j];
        // An absent item (None, or an empty slot of a raw reference buffer)
        // keeps the zeroed record calloc gave it.
        if (obj == nullptr || obj == Py_None) continue;
        bool ok = get_view(obj, item.view);
        if (ok) {
            RawArray r;
            if (check_and_fill(item.view, Elem::i32, 1, false, r)) {
                item.array = Array<const int32_t>{static_cast<const int32_t*>(r.ptr), r.stride0, r.count};
            } else {
                set_check_error(a.name);
                ok = false;
                j += 1;  // this item's view is released too
            }
        }
        if (!ok) {
            release_items(items, j);
            PyBuffer_Release(&h.view);
            return false;
        }
    }
    h.items = items;
    h.nitems = m;
    return true;
}

PyObject* result_item(const ResultItem& r, const Slot* slots) {
    switch (r.kind) {
        case ResultKind::int32: return PyLong_FromLong(slots[r.arg].i);
        case ResultKind::int64: return PyLong_FromLongLong(slots[r.arg].L);
        case ResultKind::boolean: return PyBool_FromLong(slots[r.arg].i);
    }
    return nullptr;
}

}  // namespace

bool parse_exact(PyObject* args, const char* format, int n, Slot* slots) {
    if (!PyTuple_CheckExact(args) || PyTuple_GET_SIZE(args) != n) return false;
    for (int j = 0; j < n; ++j) {
        PyObject* item = PyTuple_GET_ITEM(args, j);
        Slot& s = slots[j];
        switch (format[j]) {
            case 'O':
                s.o = item;
                break;
            case 'd':
                if (!PyFloat_CheckExact(item)) return false;
                s.d = PyFloat_AS_DOUBLE(item);
                break;
            case 'i': {
                if (!PyLong_CheckExact(item)) return false;
                int overflow = 0;
                const long v = PyLong_AsLongAndOverflow(item, &overflow);
                if (overflow != 0 || v < INT32_MIN || v > INT32_MAX) return false;
                s.i = int32_t(v);
                break;
            }
            default: {  // 'L'
                if (!PyLong_CheckExact(item)) return false;
                int overflow = 0;
                const long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
                if (overflow != 0) return false;
                s.L = int64_t(v);
                break;
            }
        }
    }
    return true;
}

bool acquire(const EntryDesc& d, const Slot* slots, Held* held, RawArray* raw) {
    for (int k = 0; k < d.narrays; ++k) {
        const ArraySpec& a = d.arrays[k];
        Held& h = held[k];
        h.items = nullptr;
        h.nitems = 0;
        PyObject* obj = slots[a.arg].o;
        if (obj == Py_None && !is_required(a, slots)) {
            h.view.obj = nullptr;
            raw[k] = RawArray{};
            continue;
        }
        if (!get_view(obj, h.view)) {
            release_newest_first(held, k);
            return false;
        }
        if (!check_and_fill(h.view, a.elem, a.rank, a.written, raw[k])) {
            set_check_error(a.name);
            PyBuffer_Release(&h.view);
            release_newest_first(held, k);
            return false;
        }
        if (a.elem == Elem::list && !unpack_list(a, h)) {
            release_newest_first(held, k);
            return false;
        }
    }
    return true;
}

void release(const EntryDesc& d, Held* held) { release_newest_first(held, d.narrays); }

PyObject* finish(const EntryDesc& d, Status status, const Slot* slots) {
    if (status == Status::no_memory) return PyErr_NoMemory();
    if (status == Status::not_built) {
        PyErr_Format(PyExc_NotImplementedError, "%s is not built yet", d.name);
        return nullptr;
    }
    if (d.nresults == 0) Py_RETURN_NONE;
    if (d.nresults == 1) return result_item(d.results[0], slots);
    PyObject* tuple = PyTuple_New(d.nresults);
    if (tuple == nullptr) return nullptr;
    for (int r = 0; r < d.nresults; ++r) {
        PyObject* item = result_item(d.results[r], slots);
        if (item == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, r, item);
    }
    return tuple;
}

}  // namespace pendrix
