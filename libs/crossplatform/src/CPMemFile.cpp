/*
 * Presents a block of memory through file calls, with one position shared by reads and writes. The
 * block is either borrowed (_external is true), and then neither freed nor written here, or owned,
 * and then allocated with malloc and released with free. open starts an owned block that write can
 * grow, reopen borrows one and takeOver adopts one; each drops the previous block through close
 * first.
 */
#include "CPMemFile.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

CPMemFile::CPMemFile() = default;

CPMemFile::CPMemFile(const void* data, int size)
    : _data(static_cast<unsigned char*>(const_cast<void*>(data))), _size(size < 0 ? 0 : size),
      _capacity(_size), _external(true) {
    if (!_data)
        _size = _capacity = 0;
}

CPMemFile::CPMemFile(void* data, int size, CPTakeOwnership)
    : _data(static_cast<unsigned char*>(data)), _size(size < 0 ? 0 : size), _capacity(_size),
      _external(false) {
    if (!_data)
        _size = _capacity = 0;
}

CPMemFile::~CPMemFile() {
    if (!_external)
        std::free(_data);
}

void CPMemFile::reopen(const void* data, int size) {
    close();
    _data = static_cast<unsigned char*>(const_cast<void*>(data));
    _size = (_data && size > 0) ? size : 0;
    _external = true;
}

void CPMemFile::takeOver(void* data, int size) {
    close();
    _data = static_cast<unsigned char*>(data);
    _size = _capacity = (_data && size > 0) ? size : 0;
    _external = false;
}

bool CPMemFile::open() {
    close();
    // The new block is the file's own, whatever the previous one was.
    _external = false;
    _data = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(_growth)));
    if (!_data)
        return false;
    _capacity = _growth;
    return true;
}

// _external keeps its value, so a closed borrowed file goes on refusing writes until open,
// takeOver or releaseData clears the flag.
bool CPMemFile::close() {
    if (!_external)
        std::free(_data);
    _data = nullptr;
    _pos = _size = _capacity = 0;
    return true;
}

bool CPMemFile::isOpen() {
    return _data != nullptr;
}

bool CPMemFile::skip(int n) {
    std::int64_t target = static_cast<std::int64_t>(_pos) + n;
    if (target >= 0 && target < _size) {
        _pos = static_cast<int>(target);
        return true;
    }
    // A failed move still changes the position: with 10 bytes, a target of 10 or more parks at 9
    // and a negative one at 0.
    _pos = (target < 0 || _size == 0) ? 0 : _size - 1;
    return false;
}

bool CPMemFile::seek(int position) {
    if (position >= 0 && position < _size) {
        _pos = position;
        return true;
    }
    _pos = (position < 0 || _size == 0) ? 0 : _size - 1;
    return false;
}

bool CPMemFile::seekFromEnd(int offset) {
    if (offset > 0) {
        _pos = _size;
        return false;
    }
    // Unlike seek, this can reach the end itself: with 10 bytes, offset 0 gives 10 and -3 gives 7,
    // while -10 fails and leaves 0.
    if (-static_cast<std::int64_t>(offset) < _size) {
        _pos = _size + offset;
        return true;
    }
    _pos = 0;
    return false;
}

int CPMemFile::size() {
    return _size;
}

int CPMemFile::tell() {
    return _pos;
}

bool CPMemFile::eof() {
    return _pos >= _size;
}

bool CPMemFile::flush() {
    return true;
}

int CPMemFile::write(const void* data, int n) {
    if (_external || n <= 0 || !data)
        return 0;
    std::int64_t end = static_cast<std::int64_t>(_pos) + n;
    if (end > INT_MAX)
        return 0;
    std::int64_t shortfall = end - _capacity;
    if (shortfall > 0) {
        // Grows by whole steps: if _growth were 100 and the capacity 100, ending at 250 lacks 150,
        // so 150 / 100 + 1 = 2 steps give 300.
        std::int64_t grown = _capacity + (shortfall / _growth + 1) * static_cast<std::int64_t>(_growth);
        if (grown > INT_MAX)
            grown = INT_MAX;
        // A failed realloc leaves the old block valid, so _data is replaced only after the check.
        void* block = std::realloc(_data, static_cast<std::size_t>(grown));
        if (!block)
            return 0;
        _data = static_cast<unsigned char*>(block);
        _capacity = static_cast<int>(grown);
    }
    std::memcpy(_data + _pos, data, static_cast<std::size_t>(n));
    _pos += n;
    if (_pos > _size)
        _size = _pos;
    return n;
}

int CPMemFile::read(void* data, int n) {
    if (n <= 0 || !data || !_data)
        return 0;
    int k = _size - _pos;
    if (k > n)
        k = n;
    if (k <= 0)
        return 0;
    std::memcpy(data, _data + _pos, static_cast<std::size_t>(k));
    _pos += k;
    return k;
}

// The caller must release the result with std::free; a borrowed block yields null.
void* CPMemFile::releaseData() {
    void* block = _external ? nullptr : _data;
    _data = nullptr;
    _pos = _size = _capacity = 0;
    _external = false;
    return block;
}
