// One static registrar per persistable class registers the class by the name a default
// object of it reports, so the state-file reader can create objects by name.
#pragma once

#include <new>
#include <typeinfo>

#include "vex/persist.h"

// The registrar withdraws the class when it is destroyed (the library is unloaded), so the
// host's registry never keeps a creation function of a library that is gone.
template <typename T>
class ClassRegistrar {
  public:
    ClassRegistrar()
        : registration{T().GetRealClassName(), &ClassRegistrar::CreateObject, nullptr} {
        PersistentClassRegistry::RegisterPersistentClass(registration);
    }
    ~ClassRegistrar() { PersistentClassRegistry::UnregisterPersistentClass(registration); }
    ClassRegistrar(const ClassRegistrar&) = delete;
    ClassRegistrar& operator=(const ClassRegistrar&) = delete;
    static Persistent* CreateObject() { return new T(); }

  private:
    ClassRegistration registration;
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
