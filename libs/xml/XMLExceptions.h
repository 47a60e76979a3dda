// The XML library's result codes and its exceptions XML::ParseException and XML::FileException.
#pragma once

#include <exception>
#include <string>

namespace XML {

class Parser;

// Result codes of a parse; 0 is success.
enum ParseError {
    NoError = 0,
    NotWellFormed = 1,
    InvalidValue = 2,
    PrematureEof = 3,
};

// A parse that failed: the code and the position (line and column from 1, offset in characters).
class ParseException : public std::exception {
public:
    ParseException(int code, int line, int column, int offset);
    // The parser's current error and read position.
    explicit ParseException(const Parser& parser);
    // The given code at the parser's current read position (what a handler throws).
    ParseException(const Parser& parser, int code);

    const char* what() const noexcept override;

    int code() const { return _code; }
    int line() const { return _line; }
    int column() const { return _column; }
    int offset() const { return _offset; }

private:
    int _code;
    int _line;
    int _column;
    int _offset;
};

// A file that could not be opened; errorNumber is the errno of the failed open.
class FileException : public std::exception {
public:
    explicit FileException(int errorNumber);

    const char* what() const noexcept override;

    int errorNumber() const { return _errorNumber; }

private:
    int _errorNumber;
    std::string _message;
};

} // namespace XML
