#pragma once

#include "XMLWriter.h"

#include <set>
#include <string>

// The writer of layout documents: an XML writer that knows the path of the document it writes
// and collects the names of the images that the written graphics use.
class ZLayoutWriter : public XML::Writer {
public:
    ZLayoutWriter(XML::OutputSink* sink, const std::string& documentPath)
        : XML::Writer(sink), _documentPath(documentPath) {}

    const std::string& documentPath() const { return _documentPath; }
    void addImageName(const std::string& name) { _imageNames.insert(name); }
    const std::set<std::string>& imageNames() const { return _imageNames; }

private:
    std::string _documentPath;
    std::set<std::string> _imageNames;
};
