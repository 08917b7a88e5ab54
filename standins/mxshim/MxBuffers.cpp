/*
 * Keeps every pointer that AllocateBuffer hands out in one mutex-guarded set. ReleaseBuffer frees
 * only pointers found in that set and counts any other pointer as a stray release. The two count
 * functions read that same registry under its lock.
 */
#include "MxBuffers.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace mxshim {

namespace {

struct CBufferRegistry {
    std::mutex m_lock;
    std::set<void*> m_live;
    long m_nStrayReleases = 0;
};

CBufferRegistry& Buffers() {
    static CBufferRegistry* s_pBuffers = new CBufferRegistry;  // never destroyed: frees may come late
    return *s_pBuffers;
}

}  // namespace

char* AllocateBuffer(size_t size) {
    // A zero size becomes one byte, because malloc(0) may return null, and that would read as out
    // of memory.
    char* p = (char*)malloc(size ? size : 1);
    if (!p) return nullptr;
    CBufferRegistry& r = Buffers();
    std::lock_guard<std::mutex> lock(r.m_lock);
    r.m_live.insert(p);
    return p;
}

bool ReleaseBuffer(void* buffer) {
    CBufferRegistry& r = Buffers();
    {
        std::lock_guard<std::mutex> lock(r.m_lock);
        if (!r.m_live.erase(buffer)) {
            ++r.m_nStrayReleases;
            return false;
        }
    }
    free(buffer);
    return true;
}

long LiveBufferCount() {
    CBufferRegistry& r = Buffers();
    std::lock_guard<std::mutex> lock(r.m_lock);
    return (long)r.m_live.size();
}

long StrayReleaseCount() {
    CBufferRegistry& r = Buffers();
    std::lock_guard<std::mutex> lock(r.m_lock);
    return r.m_nStrayReleases;
}

}  // namespace mxshim
