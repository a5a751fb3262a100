#pragma once
// A list that keeps its first element inside itself and moves to the heap only for a second one.
// Nearly every queued download has one file and one handler; with a std::vector each of them
// cost an allocation of its own, which at a start-up download of 100,000 bundles is what the
// enqueue spends its time on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

template <class T>
class InlineList {
 public:
  InlineList() = default;
  InlineList(const InlineList&) = delete;
  InlineList& operator=(const InlineList&) = delete;
  InlineList(InlineList&& other) noexcept { TakeFrom(other); }
  InlineList& operator=(InlineList&& other) noexcept {
    if (this != &other) {
      Free();
      TakeFrom(other);
    }
    return *this;
  }
  ~InlineList() { Free(); }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t k) { return data_[k]; }
  const T& operator[](size_t k) const { return data_[k]; }

  template <class... A>
  T& emplace_back(A&&... args) {
    if (size_ == capacity_) Grow();
    T* slot = new (data_ + size_) T(std::forward<A>(args)...);
    ++size_;
    return *slot;
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  void clear() {
    std::destroy(data_, data_ + size_);
    size_ = 0;
  }

 private:
  T* Inline() { return std::launder(reinterpret_cast<T*>(inline_)); }
  bool OnHeap() const { return data_ != reinterpret_cast<const T*>(inline_); }

  void Grow() {
    const uint32_t capacity = capacity_ * 2;
    T* grown = static_cast<T*>(::operator new(capacity * sizeof(T), std::align_val_t(alignof(T))));
    std::uninitialized_move(data_, data_ + size_, grown);
    std::destroy(data_, data_ + size_);
    if (OnHeap()) ::operator delete(data_, std::align_val_t(alignof(T)));
    data_ = grown;
    capacity_ = capacity;
  }

  void Free() {
    clear();
    if (OnHeap()) ::operator delete(data_, std::align_val_t(alignof(T)));
    data_ = Inline();
    capacity_ = 1;
  }

  // Leaves `other` empty, with its element inline again.
  void TakeFrom(InlineList& other) {
    if (other.OnHeap()) {
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
    } else {
      data_ = Inline();
      capacity_ = 1;
      size_ = other.size_;
      std::uninitialized_move(other.data_, other.data_ + other.size_, data_);
      std::destroy(other.data_, other.data_ + other.size_);
    }
    other.data_ = other.Inline();
    other.size_ = 0;
    other.capacity_ = 1;
  }

  // 32-bit counts: a queued item holds two of these lists, a million queued items two million.
  alignas(T) unsigned char inline_[sizeof(T)];
  T* data_ = Inline();
  uint32_t size_ = 0;
  uint32_t capacity_ = 1;
};
