/*
 * Ties the release of Win32 resources to C++ scope. UniqueHandle holds the ownership logic once,
 * and a small traits type supplies the handle type, its empty value and the closing call; Gdi adds
 * typed access on top. The DC classes and guards can be neither copied nor moved, because they
 * undo something in the scope that did it. A guard keeps a bare HDC, so it must be destroyed
 * before the DC it works on.
 */
#pragma once
// Move-only owners for the Win32 handles the browser uses. Destructors never
// throw; a default-constructed owner holds nothing.
// Its twin in vskReged is reged/win/WinHandles.h, with the same UniqueHandle
// and the same traits where both programs own the same kind of handle; the
// two programs link nothing of each other.

#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace vsk::win {

template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  // The source is left empty, so the handle is closed by one owner.
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  Handle Get() const noexcept { return handle_; }
  // Compares with the traits' empty value, not with null: a null in a UniqueFileHandle would count
  // as held.
  explicit operator bool() const noexcept { return handle_ != Traits::Invalid(); }

  // Gives the handle up without closing it; the caller must close it or pass it to a new owner, as
  // SetClipboardText does with its memory once the clipboard has accepted it.
  Handle Release() noexcept { return std::exchange(handle_, Traits::Invalid()); }

  // Stores the new handle before closing the old one, so code that runs during Close, such as a
  // window procedure under DestroyWindow, already sees the new state. Do not pass the handle
  // already held: it would be closed and still be stored.
  void Reset(Handle handle = Traits::Invalid()) noexcept {
    Handle old = std::exchange(handle_, handle);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

 private:
  Handle handle_ = Traits::Invalid();
};

// Process and thread handles: "no handle" is null.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::CloseHandle(handle); }
};

// CreateFile reports failure as INVALID_HANDLE_VALUE, not null.
struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) noexcept { ::CloseHandle(handle); }
};

// DeleteObject fails while the object is selected into a DC, so a SelectGuard using it has to end
// first.
struct GdiTraits {
  using Handle = HGDIOBJ;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::DeleteObject(handle); }
};
// DestroyMenu takes the submenus along. A menu assigned to a window is destroyed with that window,
// so it must be released from its owner then.
struct MenuTraits {
  using Handle = HMENU;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::DestroyMenu(handle); }
};
struct ImageListTraits {
  using Handle = HIMAGELIST;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::ImageList_Destroy(handle); }
};
struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::FreeLibrary(handle); }
};
// For DCs that were created, such as by CreateCompatibleDC; one from GetDC has to go back through
// ReleaseDC, which WindowDc does.
struct MemoryDcTraits {
  using Handle = HDC;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::DeleteDC(handle); }
};
// Shared icons, such as those from LoadIcon, must not be put in here, as DestroyIcon is not meant
// for them.
struct IconTraits {
  using Handle = HICON;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::DestroyIcon(handle); }
};
struct GlobalTraits {
  using Handle = HGLOBAL;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::GlobalFree(handle); }
};
// DestroyWindow works only on the thread that created the window, so the owner has to be reset or
// destroyed there.
struct WindowTraits {
  using Handle = HWND;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::DestroyWindow(handle); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;
using UniqueGdiObject = UniqueHandle<GdiTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueImageList = UniqueHandle<ImageListTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using MemoryDc = UniqueHandle<MemoryDcTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueWindow = UniqueHandle<WindowTraits>;
using UniqueGlobal = UniqueHandle<GlobalTraits>;

// A GDI object of a known type (font, brush, pen, bitmap).
template <typename T>
class Gdi {
 public:
  Gdi() noexcept = default;
  explicit Gdi(T h) noexcept : obj_(h) {}
  T Get() const noexcept { return static_cast<T>(obj_.Get()); }
  explicit operator bool() const noexcept { return static_cast<bool>(obj_); }
  void Reset(T h = nullptr) noexcept { obj_.Reset(h); }
  T Release() noexcept { return static_cast<T>(obj_.Release()); }

 private:
  UniqueGdiObject obj_;
};
using UniqueFont = Gdi<HFONT>;
using UniqueBrush = Gdi<HBRUSH>;
using UniquePen = Gdi<HPEN>;
using UniqueBitmap = Gdi<HBITMAP>;

// GetDC / ReleaseDC.
class WindowDc {
 public:
  // The window is kept because ReleaseDC needs it together with the DC. A null window gives the DC
  // of the whole screen.
  explicit WindowDc(HWND hwnd) noexcept : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC Get() const noexcept { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint / EndPaint.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) noexcept : hwnd_(hwnd) { dc_ = ::BeginPaint(hwnd, &ps_); }
  // EndPaint needs the same window and PAINTSTRUCT as BeginPaint, which is why both are members.
  ~PaintDc() { ::EndPaint(hwnd_, &ps_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC Get() const noexcept { return dc_; }
  const PAINTSTRUCT& Paint() const noexcept { return ps_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// Selects an object into a DC and puts the old one back when it goes.
class SelectGuard {
 public:
  // A null object selects nothing and leaves old_ null, so the destructor has nothing to put back.
  SelectGuard(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(obj ? ::SelectObject(dc, obj) : nullptr) {}
  ~SelectGuard() {
    if (old_) ::SelectObject(dc_, old_);
  }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Saves and restores a DC's text colour, background mode and font.
class DcStateGuard {
 public:
  explicit DcStateGuard(HDC dc) noexcept : dc_(dc), saved_(::SaveDC(dc)) {}
  ~DcStateGuard() {
    // Restoring to the remembered level also drops states saved later on the same DC. SaveDC
    // returns 0 on failure, and then nothing is restored.
    if (saved_) ::RestoreDC(dc_, saved_);
  }
  DcStateGuard(const DcStateGuard&) = delete;
  DcStateGuard& operator=(const DcStateGuard&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// HLOCAL from FormatMessage and friends.
class LocalMemory {
 public:
  LocalMemory() noexcept = default;
  ~LocalMemory() {
    if (p_) ::LocalFree(p_);
  }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;
  // Lets an API write its allocation straight into p_. Use it once per object, since it does not
  // free a block already held.
  HLOCAL* Put() noexcept { return &p_; }
  HLOCAL Get() const noexcept { return p_; }

 private:
  HLOCAL p_ = nullptr;
};

}  // namespace vsk::win
