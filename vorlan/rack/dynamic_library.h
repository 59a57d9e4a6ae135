// DynamicLibrary: one library loaded at run time by path, unloaded with the object.
#pragma once

class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    virtual ~DynamicLibrary();

    // Loads with lazy binding; 1 when a handle was obtained, else 0. A handle held before
    // is released only after the new one is held, so a library that is loaded again stays
    // mapped (its threads may be running) and every load is matched by one unload.
    int Open(const char* path);
    void Close();
    // The symbol's address, or null when absent or nothing is loaded.
    void* GetFunctionAddress(const char* name) const;
    bool IsOpen() const { return handle != nullptr; }

  private:
    void* handle = nullptr;
};
