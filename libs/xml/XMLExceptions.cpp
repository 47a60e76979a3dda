/*
 * Implements the two exceptions, which copy what they need when built: the parser's code and
 * position, or an errno with its text. They stay valid after the parser or errno has moved on.
 */
#include "XMLExceptions.h"

#include "XMLCore.h"
#include "XMLParser.h"

#include <cstring>

namespace XML {

ParseException::ParseException(int code, int line, int column, int offset)
    : _code(code), _line(line), _column(column), _offset(offset) {}

ParseException::ParseException(const Parser& parser)
    : ParseException(parser.error(), parser.line(), parser.column(), parser.offset()) {}

ParseException::ParseException(const Parser& parser, int code)
    : ParseException(code, parser.line(), parser.column(), parser.offset()) {}

const char* ParseException::what() const noexcept {
    const char* text = xmlErrorText(_code);
    return text ? text : "";
}

// Copies the text, since a later strerror call may overwrite its buffer.
FileException::FileException(int errorNumber)
    : _errorNumber(errorNumber), _message(std::strerror(errorNumber)) {}

const char* FileException::what() const noexcept {
    return _message.c_str();
}

} // namespace XML
