// The entry frame: the five steps every entry point runs (parse, acquire,
// kernel, release, result), driven by a static description of its arguments.
//
// The description and kernel of each entry point live next to each other in
// the family's file (see entry.hpp for the row syntax).  The code here is
// compiled once; each entry point only adds its parse call and the typed call
// of its kernel.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace pendrix {

// ---------------------------------------------------------------------------
// Descriptions
// ---------------------------------------------------------------------------

enum class Elem : uint8_t { none, i32, i64, f64, list };

// When an array that is required only under a condition must be given: the
// condition compares one scalar argument (parsed before any array is viewed)
// with a constant, or two such comparisons must both hold.
enum class CondOp : uint8_t { always_optional, always_required, eq, ne, lt, le, gt, ge };

// One comparison `scalar op value`; always_required holds whatever the scalars.
struct Cond {
    CondOp op = CondOp::always_required;
    int8_t arg = -1;        // index of the scalar argument it reads
    bool int64 = false;     // that scalar is an 'L' argument
    int64_t value = 0;
    const char* name = nullptr;  // the scalar's name in the row
};

struct ArgSpec {
    char letter;        // 'i', 'L', 'd' or 'O'
    Elem elem;          // element type of an 'O' argument
    uint8_t rank;       // 1 or 2 for arrays
    bool written;       // the kernel writes through it: read-only buffers are refused
    const char* name;   // the name the array check's message quotes
    Cond need;          // optional (always_optional), required, or required when need holds...
    Cond also;          // ...and also holds (always_required when there is no second clause)
};

enum class ResultKind : uint8_t { int32, int64, boolean };

struct ResultItem {
    int8_t arg;         // index of the scalar argument returned
    ResultKind kind;
};

// Maximum sizes of one description.
inline constexpr int kMaxArgs = 40;
inline constexpr int kMaxResults = 5;

// What the acquire step needs of one array argument, in a compact table of
// the array arguments alone (derived from the row at compile time).
struct ArraySpec {
    const char* name;
    int8_t arg;         // its position among all arguments
    Elem elem;
    uint8_t rank;
    bool written;
    Cond need;
    Cond also;
};

struct EntryDesc {
    const char* name;               // "_c_closure_<n>"
    const ArraySpec* arrays;        // the array arguments, left to right
    int8_t nargs;
    int8_t narrays;
    int8_t nresults;
    ResultItem results[kMaxResults];
};

// ---------------------------------------------------------------------------
// What a kernel sees
// ---------------------------------------------------------------------------

// One array argument, untyped: the element pointer, the element strides and
// the element count; absent arrays (None) are all zero.
struct RawArray {
    void* ptr;
    int64_t stride0;
    int64_t stride1;
    int64_t count;
    int32_t extent0;
    int32_t extent1;
};

// A one-dimensional typed array.  Element k is ptr[k * stride]; every access
// honours the stride, so strided and reversed views work unchanged.
template <class T>
struct Array {
    T* ptr = nullptr;
    int64_t stride = 0;
    int64_t count = 0;

    T& operator[](int64_t k) const { return ptr[k * stride]; }
    // Element k of the segment that starts at base b (b + k formed in 64 bits).
    T& at(int32_t base, int64_t k) const { return ptr[(int64_t(base) + k) * stride]; }
    // The segment that starts at base b, as an array of its own.  An absent
    // array has stride 0, so this stays a null array.
    Array segment(int64_t base) const { return Array{ptr + base * stride, stride, count - base}; }
    bool absent() const { return ptr == nullptr; }
    int64_t size() const { return count; }
    bool unit_stride() const { return stride == 1; }
};

// The segment of an array that starts at a base: seg[k] (or seg(k)) is
// element base + k, the sum formed in 64 bits.  No address is formed before
// an entry is used, so a segment of an absent array is harmless until then.
template <class T>
struct Seg {
    Array<T> array;
    int32_t base = 0;

    T& operator[](int64_t k) const { return array.at(base, k); }
    T& operator()(int64_t k) const { return array.at(base, k); }
    bool absent() const { return array.absent(); }
};

// A unit-stride view: element k is ptr[k].  A kernel reads through it only
// after checking that the array's stride is 1, which spares the stride
// multiply of every access on the usual call.
template <class T>
struct Flat {
    T* ptr = nullptr;

    T& operator[](int64_t k) const { return ptr[k]; }
    T& at(int32_t base, int64_t k) const { return ptr[int64_t(base) + k]; }
};

// The unit-stride view of a contiguous array, or of a segment from its base.
template <class T>
inline Flat<T> flat(const Array<T>& a) {
    return Flat<T>{a.ptr};
}
template <class T>
inline Flat<T> flat(const Seg<T>& s) {
    return Flat<T>{s.array.ptr + s.base};
}

// A two-dimensional typed array: element (i, j) is ptr[i*stride0 + j*stride1].
template <class T>
struct Matrix {
    T* ptr = nullptr;
    int64_t stride0 = 0;
    int64_t stride1 = 0;
    int64_t count = 0;
    int32_t extent0 = 0;
    int32_t extent1 = 0;

    T& operator()(int64_t i, int64_t j) const { return ptr[i * stride0 + j * stride1]; }
    bool absent() const { return ptr == nullptr; }
};

// One item of an object list: a rank-1 int32 array or an absent item (None).
struct ListItem {
    Py_buffer view;
    Array<const int32_t> array;
};

// An object-list argument: its items, in list order.
struct ObjectList {
    const ListItem* items = nullptr;
    int64_t count = 0;

    // By value: a view read through a reference into the item table would be
    // reloaded after every store a kernel makes.
    Array<const int32_t> operator[](int64_t j) const { return items[j].array; }
    int64_t size() const { return count; }
};

// Every allocation the frame and the kernels make (scratch arrays, object-list
// tables) comes from here.  The test build (PENDRIX_ALLOC_FAULTS) counts them
// and can fail a chosen one, so that each failure path runs; see alloc_faults.cpp.
#ifdef PENDRIX_ALLOC_FAULTS
void* frame_calloc(size_t count, size_t size);
#else
inline void* frame_calloc(size_t count, size_t size) { return std::calloc(count, size); }
#endif

// A zero-filled temporary array owned by the kernel that makes it.  Freed
// when the kernel returns, which is before any view is released; a kernel
// checks `ok()` and returns Status::no_memory when the allocation failed.
template <class T>
class ScratchArray {
public:
    // At least one element, so a valid call with a count of 0 never fails.
    explicit ScratchArray(int64_t n)
        : data_(static_cast<T*>(frame_calloc(size_t(n > 1 ? n : 1), sizeof(T)))), size_(n) {}
    ~ScratchArray() { std::free(data_); }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    bool ok() const { return data_ != nullptr; }
    T& operator[](int64_t k) const { return data_[k]; }
    T* data() const { return data_; }
    int64_t size() const { return size_; }
    Array<T> array() const { return Array<T>{data_, 1, size_}; }

private:
    T* data_;
    int64_t size_;
};

// What a kernel reports back to the frame.  Kernels raise nothing themselves:
// the frame sets the error after every view has been released.
enum class Status : uint8_t { ok, no_memory, not_built };

// ---------------------------------------------------------------------------
// Frame steps (frame.cpp)
// ---------------------------------------------------------------------------

// Scalar storage of one argument, filled by PyArg_ParseTuple through the
// pointer of the matching member (all members share the union's address).
union Slot {
    int32_t i;
    int64_t L;  // 'L' writes a long long, which is 64 bits here
    double d;
    PyObject* o;
};

// Held per array argument: the buffer view and, for an object list, its
// per-item table.
struct Held {
    Py_buffer view;
    ListItem* items;
    Py_ssize_t nitems;
};

// Acquire step: views every 'O' argument left to right, applies the array
// check and fills `raw`.  On failure everything acquired so far is released
// (newest first), the error is set and false comes back.
bool acquire(const EntryDesc& d, const Slot* slots, Held* held, RawArray* raw);

// Release step: releases the views in reverse argument order (an object list:
// its items in item order, its table, then its own view).
void release(const EntryDesc& d, Held* held);

// Result step (after the release step): None, one value or a tuple, or the
// error a kernel's status calls for.
PyObject* finish(const EntryDesc& d, Status status, const Slot* slots);

// Parse step, fast path: a tuple of exactly `n` items whose scalars are
// exact ints (i, L) and exact floats (d).  It sets no error: anything else
// (another count, a subclass, an object with __index__, an out-of-range
// value) returns false and the call goes through PyArg_ParseTuple, which
// converts it or raises the interpreter's own error.
bool parse_exact(PyObject* args, const char* format, int n, Slot* slots);

// Parse step: PyArg_ParseTuple with one destination per argument.
template <size_t... I>
inline bool parse_args(PyObject* args, const char* format, Slot* slots, std::index_sequence<I...>) {
    return PyArg_ParseTuple(args, format, static_cast<void*>(&slots[I])...) != 0;
}

}  // namespace pendrix
