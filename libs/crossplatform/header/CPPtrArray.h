// Pointer arrays that do not own, own, or hold counted references to their elements.
#pragma once

#include <cstddef>
#include <vector>

// A growable array of element pointers in insertion order. The variants differ only in what
// happens to an element that the array drops (releaseElement): nothing here, deletion in
// CPAutoPtrArray, the release of a counted reference in CPRefPtrArray.
template <class T> class CPPtrArray {
public:
    using iterator = typename std::vector<T*>::iterator;
    using const_iterator = typename std::vector<T*>::const_iterator;

    CPPtrArray() = default;
    CPPtrArray(const CPPtrArray&) = delete;
    CPPtrArray& operator=(const CPPtrArray&) = delete;
    // Drops the remaining elements without releasing them: in a base destructor the variants'
    // releaseElement is no longer reached, so each variant's destructor clears first.
    virtual ~CPPtrArray() { clear(); }

    // What the array does with an element it drops.
    virtual void releaseElement(T* /*element*/) {}

    void push_back(T* element) { _elements.push_back(element); }
    void insert(std::size_t index, T* element) { _elements.insert(_elements.begin() + index, element); }
    std::size_t size() const { return _elements.size(); }
    bool empty() const { return _elements.empty(); }
    T* operator[](std::size_t index) const { return _elements[index]; }
    T* at(std::size_t index) const { return _elements.at(index); }
    T* front() const { return _elements.front(); }
    T* back() const { return _elements.back(); }
    // Index of the first slot holding element, or -1.
    int indexOf(const T* element) const {
        for (std::size_t i = 0; i < _elements.size(); ++i)
            if (_elements[i] == element)
                return static_cast<int>(i);
        return -1;
    }
    // Takes the element at index out of the array without releasing it.
    T* take(std::size_t index) {
        T* element = _elements[index];
        _elements.erase(_elements.begin() + index);
        return element;
    }
    // Takes the element out and releases it.
    void erase(std::size_t index) { releaseElement(take(index)); }
    void reserve(std::size_t n) { _elements.reserve(n); }

    iterator begin() { return _elements.begin(); }
    iterator end() { return _elements.end(); }
    const_iterator begin() const { return _elements.begin(); }
    const_iterator end() const { return _elements.end(); }
    std::vector<T*>& elements() { return _elements; }
    const std::vector<T*>& elements() const { return _elements; }

    // Releases the elements from the last to the first; each is out of the array when released.
    void clear() {
        while (!_elements.empty()) {
            T* element = _elements.back();
            _elements.pop_back();
            releaseElement(element);
        }
    }

protected:
    std::vector<T*> _elements;
};

// Owns its elements: dropping one deletes it.
template <class T> class CPAutoPtrArray : public CPPtrArray<T> {
public:
    CPAutoPtrArray() = default;
    ~CPAutoPtrArray() override { this->clear(); }
    void releaseElement(T* element) override { delete element; }
};

// Holds one counted reference per element: dropping one calls its release().
template <class T> class CPRefPtrArray : public CPPtrArray<T> {
public:
    CPRefPtrArray() = default;
    ~CPRefPtrArray() override { this->clear(); }
    void releaseElement(T* element) override {
        if (element)
            element->release();
    }
};

// As CPRefPtrArray; element trees define how they copy one.
template <class T> class CPRefCopyPtrArray : public CPRefPtrArray<T> {
public:
    CPRefCopyPtrArray() = default;
};
