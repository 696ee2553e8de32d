// A counted reference held for one scope.
#pragma once

#include "VTOObject.h"

// Holds one counted reference for a scope and drops it on every way out;
// Detach hands the reference to the caller instead.
template <class T>
class VTScopedRef {
public:
    explicit VTScopedRef(T* object) : m_p(object) { VTRefCountClass::AddRef(m_p); }
    ~VTScopedRef() { VTRefCountClass::Release(m_p); }
    VTScopedRef(const VTScopedRef&) = delete;
    VTScopedRef& operator=(const VTScopedRef&) = delete;
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* Detach() {
        T* object = m_p;
        m_p = nullptr;
        return object;
    }

private:
    T* m_p;
};
