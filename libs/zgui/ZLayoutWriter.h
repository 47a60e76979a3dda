#pragma once

#include "XMLWriter.h"

#include <set>
#include <string>

// The writer of layout documents: an XML writer that knows the path of the document it writes
// and collects the names of the images that the written graphics use.
class ZLayoutWriter : public XML::Writer {
public:
    ZLayoutWriter(XML::OutputSink* sink, const std::string& documentPath)
        : XML::Writer(sink), _documentPath(documentPath), _outer(sActive) {
        sActive = this;
    }
    ~ZLayoutWriter() { sActive = _outer; }
    ZLayoutWriter(const ZLayoutWriter&) = delete;
    ZLayoutWriter& operator=(const ZLayoutWriter&) = delete;

    // The layout writer that writer is, when it is the one writing now (the XML writer has no
    // run-time type to ask).
    static ZLayoutWriter* of(XML::Writer& writer) {
        return sActive && static_cast<XML::Writer*>(sActive) == &writer ? sActive : nullptr;
    }

    const std::string& documentPath() const { return _documentPath; }
    void addImageName(const std::string& name) { _imageNames.insert(name); }
    const std::set<std::string>& imageNames() const { return _imageNames; }

private:
    std::string _documentPath;
    std::set<std::string> _imageNames;
    ZLayoutWriter* _outer;
    static inline ZLayoutWriter* sActive = nullptr;
};
