// One static registrar per persistable class registers the class by the name a default
// object of it reports, so the state-file reader can create objects by name.
#pragma once

#include <new>
#include <typeinfo>

#include "vex/persist.h"

template <typename T>
class ClassRegistrar {
  public:
    ClassRegistrar() {
        T prototype;
        ClassRegistration registration{prototype.GetRealClassName(), &ClassRegistrar::CreateObject,
                                       nullptr};
        PersistentClassRegistry::RegisterPersistentClass(registration);
    }
    static Persistent* CreateObject() { return new T(); }
};

// The boilerplate every persistable class T repeats: CreateCopy and CopyFromPointer.
// CopyFromPointer accepts only another object of exactly class T (checked at run time) and
// rebuilds this object in place as its copy; anything else, null or itself changes nothing.
#define VORLAN_PERSISTENT_COPY(T)                                               \
    Persistent* CreateCopy() const override {                                   \
        return new T(*this);                                                    \
    }                                                                           \
    void CopyFromPointer(const Persistent* other) override {                    \
        if (other == nullptr || other == this || typeid(*other) != typeid(T) || \
            typeid(*this) != typeid(T))                                         \
            return;                                                             \
        T copy(*static_cast<const T*>(other));                                  \
        this->T::~T();                                                          \
        new (this) T(copy);                                                     \
    }
