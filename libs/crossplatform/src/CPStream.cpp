/*
 * Deletes the file object a stream holds when the stream is destroyed.
 */
#include "CPStream.h"

CPStream::~CPStream() {
    delete _file;
}
