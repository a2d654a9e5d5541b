// Preloaded into the test processes of scripts/tsan.sh; not part of any build.
//
// Qt 6.4's QProcess starts programs with clone(CLONE_VM | CLONE_VFORK): until
// it execs, the child runs in the parent's memory, on the thread-local storage
// of the thread that started it. The sanitizer's clone interceptor treats
// every clone as a fork, and its child half runs in that shared memory: it
// marks the whole runtime as "after a multithreaded fork" and switches all
// checks off for the starting thread. The parent then dies at its next
// thread start (die_after_fork), or runs on with an unchecked UI thread.
// A child that shares our memory only execs, so it goes straight to the C
// library; every other clone still goes through the sanitizer.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

extern int __clone(int (*fn)(void *), void *stack, int flags, void *arg, ...);

typedef int (*CloneFunction)(int (*)(void *), void *, int, void *, ...);

int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...) {
    va_list rest;
    va_start(rest, arg);
    pid_t *parent_tid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *child_tid = va_arg(rest, pid_t *);
    va_end(rest);
    if (flags & CLONE_VM) return __clone(fn, stack, flags, arg, parent_tid, tls, child_tid);
    static CloneFunction next;
    CloneFunction found = __atomic_load_n(&next, __ATOMIC_ACQUIRE);
    if (!found) {
        found = (CloneFunction)dlsym(RTLD_NEXT, "clone");
        __atomic_store_n(&next, found, __ATOMIC_RELEASE);
    }
    return found(fn, stack, flags, arg, parent_tid, tls, child_tid);
}
