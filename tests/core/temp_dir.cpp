/*
 * Gives each test its own temporary folder, which is removed with everything in it when the object
 * goes, plus helpers for files, modification times and environment variables that take paths as
 * UTF-8 strings. Every path goes through fsPath, which builds a std::filesystem::path from char8_t
 * text, and utf8Of turns a path back into generic '/' form. ScopedEnvironment saves a variable's
 * old value before setting it, and its destructor either restores that value or unsets the
 * variable.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include "platform/win32/wide_path.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tarvela::test {

std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
#ifdef _WIN32
    const std::string base = utf8Of(std::filesystem::temp_directory_path());
    std::random_device rd;
    // Tries up to 100 random names. create_directory returns false when the name already exists,
    // so a clash just draws another number, and the loop stops once path_ is set.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        // The base may already end in '/', so no second slash is added before "tarvela-test-" and
        // the number.
        const std::string candidate = base + (base.ends_with('/') ? "" : "/") + "tarvela-test-" + std::to_string(rd());
        if (std::filesystem::create_directory(fsPath(candidate)))
            path_ = candidate + "/";
    }
    if (path_.empty())
        throw std::runtime_error("cannot make a temporary folder");
#else
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp rewrites the six X in place, so afterwards pattern
    // holds the folder it created.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvela-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
#endif
}

TempDir::~TempDir() {
    // Every error goes into ec and is ignored, so the destructor never throws. An error also ends
    // the walk early.
    std::error_code ec;
    const auto root = fsPath(path_);
    // Tests may leave read-only folders (and, on Windows, read-only files) behind; make everything
    // writable before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Links are skipped so that owner permissions are not added to whatever a link points at,
        // which may lie outside the folder.
        if (it->is_symlink(ec))
            continue;
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    std::filesystem::remove_all(root, ec);
}

void makeFolders(const std::string& path) {
    std::filesystem::create_directories(fsPath(path));
}

void writeFile(const std::string& path, const std::string& content) {
    const auto parent = fsPath(path).parent_path();
    // A bare file name has an empty parent, and create_directories is not called for it.
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out << content;
    // A file that could not be opened also leaves out failed, so it throws here too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(fsPath(path), std::ios::binary);
    std::ostringstream s;
    // Nothing throws here: a file that cannot be opened yields an empty string.
    s << in.rdbuf();
    return s.str();
}

#ifdef _WIN32

void setMtime(const std::string& path, platform::FileTime time) {
    namespace win32 = platform::win32;
    // BACKUP_SEMANTICS lets folders be opened. OPEN_REPARSE_POINT sets the time on a link itself,
    // as AT_SYMLINK_NOFOLLOW does on the other platform.
    const win32::Handle h(::CreateFileW(win32::widePath(path).c_str(), FILE_WRITE_ATTRIBUTES, win32::kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
    const FILETIME ft = win32::filetimeOf(time);
    // Sets last-access and last-write to the same time and leaves creation time untouched.
    if (!h.valid() || !::SetFileTime(h.get(), nullptr, &ft, &ft))
        throw std::runtime_error("SetFileTime failed for " + path);
}

platform::FileTime mtimeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(platform::win32::widePath(path).c_str(), GetFileExInfoStandard, &data))
        throw std::runtime_error("GetFileAttributesExW failed for " + path);
    return platform::win32::fileTimeOf(data.ftLastWriteTime);
}

void setEnvironment(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
}
void unsetEnvironment(const std::string& name) {
    ::_putenv_s(name.c_str(), "");
}

#else

void setMtime(const std::string& path, platform::FileTime time) {
    // The first entry is the access time and the second the modification time.
    const timespec times[2] = {{time.seconds, time.nanoseconds}, {time.seconds, time.nanoseconds}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("utimensat failed for " + path);
    }
}

platform::FileTime mtimeOf(const std::string& path) {
    struct stat st {};
    // stat follows a symbolic link, so this reads the time of the link's target.
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("stat failed for " + path);
    return {st.st_mtim.tv_sec, static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

void setEnvironment(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}
void unsetEnvironment(const std::string& name) {
    ::unsetenv(name.c_str());
}

#endif

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
    // A null result means the variable was unset, so old_ stays empty and the destructor unsets it
    // again.
    if (const char* old = std::getenv(name_.c_str()))
        old_ = old;
    setEnvironment(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (old_)
        setEnvironment(name_, *old_);
    else
        unsetEnvironment(name_);
}

} // namespace tarvela::test
