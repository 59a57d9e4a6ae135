// Writing the state file: into a temporary file beside the target, renamed over it on close.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>

#include "persist/format.h"
#include "vex/persist.h"

namespace {

void EncodeU32(unsigned char* p, uint32_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable; failure only weakens durability, so it is not reported.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

optstream::optstream(const std::string& path)
    : path_(path),
      tempPath_(path + ".tmp." + std::to_string(static_cast<long>(::getpid()))),
      uncaughtAtStart_(std::uncaught_exceptions()) {
    file_ = std::fopen(tempPath_.c_str(), "wb");
    if (file_ == nullptr) {
        failed_ = true;
        return;
    }
    WriteBytes(iptstream::kMagic, sizeof(iptstream::kMagic));
    unsigned char format[4];
    EncodeU32(format, iptstream::kFormat);
    WriteBytes(format, sizeof(format));
}

optstream::~optstream() {
    if (file_ == nullptr)
        return;
    if (std::uncaught_exceptions() > uncaughtAtStart_) {
        // Unwinding out of a save: whatever was written is incomplete; keep the old file.
        std::fclose(file_);
        file_ = nullptr;
        std::remove(tempPath_.c_str());
        return;
    }
    close();
}

bool optstream::close() {
    if (file_ == nullptr)
        return committed_;
    bool ok = !failed_;
    if (std::fflush(file_) != 0)
        ok = false;
    if (ok && ::fsync(fileno(file_)) != 0)
        ok = false;
    if (std::fclose(file_) != 0)
        ok = false;
    file_ = nullptr;
    if (ok && std::rename(tempPath_.c_str(), path_.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::remove(tempPath_.c_str());
        failed_ = true;
        return false;
    }
    SyncFolder(FolderOf(path_));
    committed_ = true;
    return true;
}

void optstream::WriteBytes(const void* data, size_t count) {
    if (file_ == nullptr || failed_ || count == 0)
        return;
    if (std::fwrite(data, 1, count, file_) != count)
        failed_ = true;
}

void optstream::WriteString(const std::string& text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) {
        failed_ = true;  // not representable: the file would be unreadable
        return;
    }
    unsigned char length[4];
    EncodeU32(length, static_cast<uint32_t>(text.size()));
    WriteBytes(length, sizeof(length));
    WriteBytes(text.data(), text.size());
}

void optstream::WriteReference(const Persistent* object) {
    if (object == nullptr) {
        WriteBytes(&persist_format::kNull, 1);
        return;
    }
    auto known = indexes_.find(object);
    if (known != indexes_.end()) {
        unsigned char bytes[5] = {persist_format::kBackReference};
        EncodeU32(bytes + 1, known->second);
        WriteBytes(bytes, sizeof(bytes));
        return;
    }
    std::string className = object->GetRealClassName();
    // A reader refuses longer names, so such a file must not replace a good one.
    if (className.size() > iptstream::kMaxClassName)
        failed_ = true;
    WriteBytes(&persist_format::kNewObject, 1);
    WriteString(className);
    // Indexed before its fields are written, so its children's links back become references.
    indexes_[object] = nextIndex_++;
    const_cast<Persistent*>(object)->ReadAndWrite(*this, 1, object->Version());
}

void optstream::WriteObject(const Persistent& object) {
    // A by-value object takes an index too (the reader's ReadObject does the same), so that
    // later references to it are back-references.
    indexes_[&object] = nextIndex_++;
    const_cast<Persistent&>(object).ReadAndWrite(*this, 1, object.Version());
}

optstream& operator<<(optstream& out, const Persistent& object) {
    out.WriteObject(object);
    return out;
}

optstream& operator<<(optstream& out, const Persistent* object) {
    out.WriteReference(object);
    return out;
}
