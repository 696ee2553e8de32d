// The one context object of a class that a draw context keeps as a cache
// of OpenGL objects (display lists, textures) for its render context: the
// class names its KEY and TYPE_CODE, releases its objects in ReleaseContext
// and forgets them in AttachContext.
#pragma once

#include <new>

#include "VTODrawContext.h"

// The object of class T the context keeps; made and added first when the
// context has a render context and none yet. Null when none can be had:
// the caller then draws without the cache.
template <class T>
T* VTGetOrAddContextObject(VTDrawContext* dc) {
    if (!dc) return nullptr;
    T* object = static_cast<T*>(dc->GetContextObject(T::KEY, T::TYPE_CODE));
    if (object || !dc->GetRenderContext()) return object;
    object = new (std::nothrow) T();
    if (object && !dc->AddContextObject(object)) {
        delete object;
        object = nullptr;
    }
    return object;
}

// The object of class T the context keeps, or null.
template <class T>
const T* VTFindContextObject(const VTDrawContext* dc) {
    return dc ? static_cast<const T*>(dc->GetContextObject(T::KEY, T::TYPE_CODE)) : nullptr;
}
