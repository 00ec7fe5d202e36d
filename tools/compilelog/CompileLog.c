// LD_PRELOAD library for finding where the OpenGL driver's shader compiles fall: it sits between
// llvmpipe and LLVM and writes one line per compiled module to the file named by COMPILELOG_FILE
// (standard error when unset):
//   <start ns, CLOCK_MONOTONIC> <ns from the module's start to its code> <ns in LLVM's passes> <ns in code
//   generation> <thread id> <module name>
// The driver names its modules after what they are ("fs17_variant3", "setup_variant_2",
// "draw_llvm_vs_variant0"...), so the lines tell which shader variant was made and when. A frame log with the
// same clock shows the frames they fell in.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef void* Handle;

struct PendingModule
{
    char name[96];
    char stack[1024];
    uint64_t start;
    uint64_t passNs;
    uint64_t codeNs;
    uint64_t end;
    int open;
};

static __thread struct PendingModule pending;
static FILE* logFile;
static pthread_mutex_t logLock = PTHREAD_MUTEX_INITIALIZER;

static uint64_t NowNs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static void* Next(const char* name)
{
    void* next = dlsym(RTLD_NEXT, name);
    if (!next)
    {
        fprintf(stderr, "compilelog: no %s below\n", name);
        abort();
    }
    return next;
}

static void WritePending(void)
{
    if (!pending.open)
        return;
    pthread_mutex_lock(&logLock);
    if (!logFile)
    {
        const char* path = getenv("COMPILELOG_FILE");
        logFile = path ? fopen(path, "w") : NULL;
        if (!logFile)
            logFile = stderr;
    }
    fprintf(logFile, "%llu %llu %llu %llu %ld %s\n", (unsigned long long)pending.start,
            (unsigned long long)(pending.end > pending.start ? pending.end - pending.start : 0),
            (unsigned long long)pending.passNs, (unsigned long long)pending.codeNs, (long)syscall(SYS_gettid),
            pending.name);
    if (pending.stack[0])
        fprintf(logFile, "  stack %s\n", pending.stack);
    fflush(logFile);
    pthread_mutex_unlock(&logLock);
    pending.open = 0;
}

// The return addresses of the frames in the main program, as offsets from its load address (for
// addr2line -e <program>).
static void RecordStack(void)
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    size_t used = 0;
    for (int i = 0; i < n && used + 24 < sizeof pending.stack; ++i)
    {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname || strstr(info.dli_fname, ".so"))
            continue;
        used += (size_t)snprintf(pending.stack + used, sizeof pending.stack - used, "%lx ",
                                 (unsigned long)((char*)frames[i] - (char*)info.dli_fbase - 1));
    }
}

Handle LLVMModuleCreateWithNameInContext(const char* name, Handle context)
{
    static Handle (*next)(const char*, Handle);
    if (!next)
        next = (Handle(*)(const char*, Handle))Next("LLVMModuleCreateWithNameInContext");
    WritePending();
    snprintf(pending.name, sizeof pending.name, "%s", name ? name : "?");
    pending.start = NowNs();
    pending.passNs = 0;
    pending.codeNs = 0;
    pending.end = 0;
    pending.stack[0] = 0;
    if (getenv("COMPILELOG_STACK"))
        RecordStack();
    pending.open = 1;
    return next(name, context);
}

// With COMPILELOG_IR naming a folder, each module's LLVM IR before its passes goes to a file there
// named by its order and the module's name: two variants of one shader, compared, show the state that
// made the driver compile the second.
static void WriteModuleText(Handle module)
{
    const char* folder = getenv("COMPILELOG_IR");
    if (!folder)
        return;
    static char* (*print)(Handle);
    static void (*dispose)(char*);
    if (!print)
    {
        print = (char* (*)(Handle))Next("LLVMPrintModuleToString");
        dispose = (void (*)(char*))Next("LLVMDisposeMessage");
    }
    static int written;
    char path[512];
    snprintf(path, sizeof path, "%s/%04d_%s.ll", folder, __atomic_fetch_add(&written, 1, __ATOMIC_RELAXED),
             pending.name);
    FILE* file = fopen(path, "w");
    if (!file)
        return;
    char* text = print(module);
    fputs(text, file);
    dispose(text);
    fclose(file);
}

Handle LLVMRunPasses(Handle module, const char* passes, Handle machine, Handle options)
{
    WriteModuleText(module);
    static Handle (*next)(Handle, const char*, Handle, Handle);
    if (!next)
        next = (Handle(*)(Handle, const char*, Handle, Handle))Next("LLVMRunPasses");
    const uint64_t start = NowNs();
    Handle result = next(module, passes, machine, options);
    pending.passNs += NowNs() - start;
    return result;
}

int LLVMRunPassManager(Handle manager, Handle module)
{
    WriteModuleText(module);
    static int (*next)(Handle, Handle);
    if (!next)
        next = (int (*)(Handle, Handle))Next("LLVMRunPassManager");
    const uint64_t start = NowNs();
    const int result = next(manager, module);
    pending.passNs += NowNs() - start;
    return result;
}

void* LLVMGetPointerToGlobal(Handle engine, Handle global)
{
    static void* (*next)(Handle, Handle);
    if (!next)
        next = (void* (*)(Handle, Handle))Next("LLVMGetPointerToGlobal");
    const uint64_t start = NowNs();
    void* result = next(engine, global);
    pending.end = NowNs();
    pending.codeNs += pending.end - start;
    return result;
}

void LLVMDisposeModule(Handle module)
{
    static void (*next)(Handle);
    if (!next)
        next = (void (*)(Handle))Next("LLVMDisposeModule");
    WritePending();
    next(module);
}
