// Numbers read and written the same whatever locale the process has set: a host may run with
// a German locale, whose decimal separator is a comma.

#include "XMLCore.h"
#include "XMLTestSupport.h"
#include "XMLWriter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

struct Numbers {
    std::vector<double> values;
    std::string written;
    bool operator==(const Numbers& o) const { return values == o.values && written == o.written; }
};

// The defaults passed here differ from the values in the document, so a failed lookup or
// conversion shows up as a wrong number. The order of the pushes is the order of the expected
// list.
void readNumbers(XML::Element& element, void* context) {
    auto* numbers = static_cast<Numbers*>(context);
    double d = 0;
    float f = 0;
    int i = 0;
    unsigned u = 0;
    numbers->values.push_back(element.getDouble("d", d, -1));
    numbers->values.push_back(element.getFloat("f", f, -1));
    numbers->values.push_back(element.getDouble("e", d, -1));
    numbers->values.push_back(element.getInt("i", i, -1));
    numbers->values.push_back(element.getUInt("u", u, 1));
    // Nothing is found in a null list, so this adds the default 0.75.
    numbers->values.push_back(xmlAttributeToFloat(xmlFindAttribute(nullptr, "x"), 0.75f));
    float typedFloat = 0;
    double typedDouble = 0;
    // The typed entries fill the two locals during parseChildren(), so their values may be pushed
    // only after it returns.
    const XML::Binding children[] = {XML::Binding("tf", &typedFloat), XML::Binding("td", &typedDouble),
                                     XML::Binding::terminator};
    element.parseChildren(children, nullptr);
    numbers->values.push_back(typedFloat);
    numbers->values.push_back(typedDouble);
}

Numbers run() {
    Numbers numbers;
    const std::string doc = "<n d='0.5' f='-2.25' e='1.5e3' i='0x1F' u='42'><tf>3.75</tf><td>0.125</td></n>";
    const XML::Binding table[] = {XML::Binding(readNumbers, nullptr), XML::Binding::terminator};
    xmltest::ChunkSource source(doc, 1 << 20);
    XML::Parser parser(&source);
    parser.parse(table, &numbers);

    xmltest::StringSink sink;
    XML::Writer writer(&sink);
    writer.beginStartTag("n");
    writer.writeAttribute("f", 0.5f);
    writer.writeAttribute("d", -1234.5678);
    writer.writeAttribute("g", 1234567.0f);
    writer.endEmptyElement();
    // The text is copied after the element is closed, so it includes the end mark and the line
    // break.
    numbers.written = sink.text;
    return numbers;
}

// Sets the first German locale that exists; restores the C locale when done.
class GermanLocale {
public:
    GermanLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro"}) {
            // setlocale() returns null for a locale that is not installed and then changes
            // nothing, so the next name can be tried. Success changes the whole process.
            if (std::setlocale(LC_ALL, name)) {
                _name = name;
                break;
            }
        }
    }
    // Runs also when the test skips or an assertion returns early, so later tests do not inherit
    // the comma.
    ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
    const char* name() const { return _name; }

private:
    const char* _name = nullptr;
};

TEST(LocaleTest, NumbersAreTheSameUnderAGermanLocale) {
    const Numbers inC = run();
    // Each value has an exact binary form, so comparing for equality is sound even where a float
    // was widened to double.
    EXPECT_EQ(inC.values, (std::vector<double>{0.5, -2.25, 1500, 31, 42, 0.75, 3.75, 0.125}));
    // Six significant digits are written: -1234.5678 becomes -1234.57, and 1234567 becomes
    // 1.23457e+06.
    EXPECT_EQ(inC.written, "<n f=\"0.5\" d=\"-1234.57\" g=\"1.23457e+06\"/>\n");

    GermanLocale german;
    if (!german.name())
        GTEST_SKIP() << "no de_DE locale is installed";
    // With a dot as separator the second run would prove nothing, so the comma is confirmed first.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << german.name();
    const Numbers inGerman = run();
    EXPECT_EQ(inGerman.values, inC.values);
    EXPECT_EQ(inGerman.written, inC.written);
}

} // namespace
