// An open file descriptor that closes itself, and the one way the settings file's paths are opened.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace corvil {

class FileDescriptor {
  public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor();
    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }

  private:
    int descriptor_;
};

// Opens a path that anyone may have put there, a FIFO or a device among them, without waiting on
// it; the caller checks what it got.
int OpenWithoutWaiting(const std::filesystem::path& path, int flags, mode_t mode = 0);

bool IsRegularFile(int descriptor);

}  // namespace corvil
