// Options the sanitizer runtime reads before the environment's (ASAN_OPTIONS adds to them and may
// override them), so that every way of running the test programs gets them.
//
// intercept_tls_get_addr=0: the leak checker of this toolchain (GCC 12) records the dynamic
// thread-local blocks of modules loaded at run time, and takes a block that starts 16 bytes into a
// page for one laid out as glibc 2.19 did, reading its start and size from the 16 bytes before it:
// here that is the allocator's own chunk header, which gives a range from near address 0 over
// 4 GiB. At exit its tracer then faults ("Tracer caught signal 11") and the program fails. The
// plug-in's one thread-local (a 1-byte flag of the framework's VST3 wrapper) lives in such a block,
// and one slot in 128 of its size class starts at that offset, so whether a run fails depends on
// what the allocator did before: on a busy machine, about every other run. The blocks are then not
// scanned as roots; what they hold here are flags, no pointers.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
