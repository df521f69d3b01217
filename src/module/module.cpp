// The module definition and its method table.  Each entry point is defined
// in its family's file; the table lists all 630, from _c_closure_629 down to
// _c_closure_0, and a missing or doubled entry point stops the link.
#include "entry_list.hpp"
#include "frame.hpp"

namespace pendrix {

#define PX_DECLARE(n) PyObject* _c_closure_##n(PyObject*, PyObject*);
PENDRIX_FOR_EACH_ENTRY(PX_DECLARE)
#undef PX_DECLARE

namespace {

char empty_doc[] = "";

#define PX_METHOD(n) {"_c_closure_" #n, _c_closure_##n, METH_VARARGS, empty_doc},
PyMethodDef PendrixMethods[] = {
    PENDRIX_FOR_EACH_ENTRY(PX_METHOD)
    {nullptr, nullptr, 0, nullptr},
};
#undef PX_METHOD

static_assert(sizeof(PendrixMethods) / sizeof(PendrixMethods[0]) == 631,
              "630 entry points and the sentinel");

PyModuleDef PendrixModule = {
    PyModuleDef_HEAD_INIT,
    "pendrix",
    empty_doc,
    -1,
    PendrixMethods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace pendrix

PyMODINIT_FUNC PyInit_pendrix(void) {
    return PyModule_Create2(&pendrix::PendrixModule, 1013);
}
