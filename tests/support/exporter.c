/* A buffer exporter for the tests: Exporter(tag, format, n, log) exports n
 * zero items of the given struct format (itemsize 4 for "i", else 8) and
 * appends ("get", tag) and ("release", tag) to the list `log`, so the order
 * in which the module takes and gives back views can be seen. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <string.h>

/* Each object owns its item memory as well as the format, shape and strides its views point into,
   so these stay valid while a view holds its reference to the exporter. */
typedef struct {
    PyObject_HEAD
    PyObject *tag;
    PyObject *log;
    char format[8];
    Py_ssize_t n;
    Py_ssize_t itemsize;
    Py_ssize_t shape[1];
    Py_ssize_t strides[1];
    char *data;
    /* Views handed out and not yet given back: getbuf raises it, releasebuf lowers it. */
    Py_ssize_t exports;
} Exporter;

/* The list takes its own reference to the entry, so the local one is dropped whether or not the
   append worked. */
static int note(Exporter *self, const char *what) {
    PyObject *entry = Py_BuildValue("(sO)", what, self->tag);
    if (!entry) return -1;
    int rc = PyList_Append(self->log, entry);
    Py_DECREF(entry);
    return rc;
}

static int getbuf(Exporter *self, Py_buffer *view, int flags) {
    /* Logging comes first, so a failed append refuses the view before a reference or the count is
       taken. */
    if (note(self, "get") < 0) return -1;
    view->obj = (PyObject *)self;
    /* The view owns this reference; PyBuffer_Release drops it after calling releasebuf, which
       therefore must not. */
    Py_INCREF(self);
    view->buf = self->data;
    view->len = self->n * self->itemsize;
    view->itemsize = self->itemsize;
    view->readonly = 0;
    view->ndim = 1;
    view->format = (flags & PyBUF_FORMAT) ? self->format : NULL;
    view->shape = self->shape;
    /* PyBUF_STRIDES includes the PyBUF_ND bit, so a plain non-zero test would also match a request
       for shape alone. */
    view->strides = (flags & PyBUF_STRIDES) == PyBUF_STRIDES ? self->strides : NULL;
    view->suboffsets = NULL;
    view->internal = NULL;
    self->exports++;
    return 0;
}

static void releasebuf(Exporter *self, Py_buffer *view) {
    (void)view;
    self->exports--;
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);  /* keep an error the call is failing with */
    /* A release cannot report failure, so the result is ignored and the restore below replaces any
       error raised here. */
    note(self, "release");
    PyErr_Restore(type, value, tb);
}

static PyBufferProcs procs = {(getbufferproc)getbuf, (releasebufferproc)releasebuf};

static int init(Exporter *self, PyObject *args, PyObject *kw) {
    PyObject *tag, *log;
    const char *format;
    Py_ssize_t n;
    (void)kw;
    if (!PyArg_ParseTuple(args, "OsnO!", &tag, &format, &n, &PyList_Type, &log)) return -1;
    /* At most seven characters are copied; the eighth byte keeps the zero from the object's
       allocation and ends the string. */
    strncpy(self->format, format, sizeof(self->format) - 1);
    self->itemsize = format[0] == 'i' ? 4 : 8;
    self->n = n;
    self->shape[0] = n;
    self->strides[0] = self->itemsize;
    self->data = PyMem_Calloc(n > 0 ? n : 1, self->itemsize);
    /* PyArg_ParseTuple hands out borrowed references, so the object takes its own for dealloc to
       drop. */
    Py_INCREF(tag);
    Py_INCREF(log);
    self->tag = tag;
    self->log = log;
    return self->data ? 0 : -1;
}

static void dealloc(Exporter *self) {
    Py_XDECREF(self->tag);
    Py_XDECREF(self->log);
    PyMem_Free(self->data);
    Py_TYPE(self)->tp_free((PyObject *)self);
}

static PyObject *get_exports(Exporter *self, void *closure) {
    (void)closure;
    return PyLong_FromSsize_t(self->exports);
}

static PyGetSetDef getset[] = {{"exports", (getter)get_exports, NULL, NULL, NULL}, {NULL}};

static PyTypeObject ExporterType = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "exporter.Exporter",
    .tp_basicsize = sizeof(Exporter),
    .tp_dealloc = (destructor)dealloc,
    .tp_as_buffer = &procs,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_init = (initproc)init,
    .tp_new = PyType_GenericNew,
    .tp_getset = getset,
};

static struct PyModuleDef def = {PyModuleDef_HEAD_INIT, "exporter", "", -1, NULL};

PyMODINIT_FUNC PyInit_exporter(void) {
    if (PyType_Ready(&ExporterType) < 0) return NULL;
    PyObject *m = PyModule_Create(&def);
    if (!m) return NULL;
    /* PyModule_AddObject steals a reference on success, and the static type must keep its own. */
    Py_INCREF(&ExporterType);
    PyModule_AddObject(m, "Exporter", (PyObject *)&ExporterType);
    return m;
}
