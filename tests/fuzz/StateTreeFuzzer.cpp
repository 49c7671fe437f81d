// Takes arbitrary bytes as a saved state's XML text. Whenever the restore guard
// lets the text through, expat's tree of it and the framework's tree of it must be
// the same: element names and nesting, attribute names and values in order. Text
// content doesn't count. The framework's reader is run in two locales, since what
// it takes for a name's letters depends on the process's LC_CTYPE.
#include "StateText.h"
#include "../CraftedStates.h"

#include <juce_data_structures/juce_data_structures.h>

#include <expat.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
struct Element
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;
};

// Expat's reading of the text, built by hand so that nothing of the guard is reused.
struct ExpatTree
{
    std::vector<Element> roots;
    std::vector<Element*> open;

    static void XMLCALL started (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& tree = *static_cast<ExpatTree*> (userData);
        auto& siblings = tree.open.empty() ? tree.roots : tree.open.back()->children;
        auto& element = siblings.emplace_back();
        element.name = name;

        for (auto* a = attributes; *a != nullptr; a += 2)
            element.attributes.emplace_back (a[0], a[1]);

        tree.open.push_back (&element);
    }

    static void XMLCALL ended (void* userData, const XML_Char*)
    {
        static_cast<ExpatTree*> (userData)->open.pop_back();
    }
};

// The only element's tree, or nothing when expat refuses the text.
std::unique_ptr<Element> readWithExpat (const std::string& text)
{
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)>
        parser { XML_ParserCreate ("UTF-8"), XML_ParserFree };

    // Element pointers stay valid: a child is added only to the innermost open element.
    ExpatTree tree;
    XML_SetUserData (parser.get(), &tree);
    XML_SetElementHandler (parser.get(), ExpatTree::started, ExpatTree::ended);

    if (XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE) != XML_STATUS_OK || tree.roots.size() != 1)
        return {};

    return std::make_unique<Element> (std::move (tree.roots.front()));
}

// The first difference between the two trees, or an empty text when there is none.
std::string differenceBetween (const Element& expected, const juce::ValueTree& actual, const std::string& path)
{
    const auto here = path + "/" + expected.name;
    const auto type = actual.getType().toString().toStdString();

    if (type != expected.name)
        return here + ": the framework read the element as <" + type + ">";

    if ((size_t) actual.getNumProperties() != expected.attributes.size())
        return here + ": " + std::to_string (expected.attributes.size()) + " attributes, the framework read "
             + std::to_string (actual.getNumProperties());

    for (int i = 0; i < actual.getNumProperties(); ++i)
    {
        const auto& [name, value] = expected.attributes[(size_t) i];
        const auto actualName = actual.getPropertyName (i);
        const auto actualValue = actual[actualName].toString().toStdString();

        if (actualName.toString().toStdString() != name || actualValue != value)
            return here + ": attribute " + name + "=\"" + value + "\", the framework read "
                 + actualName.toString().toStdString() + "=\"" + actualValue + "\"";
    }

    if ((size_t) actual.getNumChildren() != expected.children.size())
        return here + ": " + std::to_string (expected.children.size()) + " children, the framework read "
             + std::to_string (actual.getNumChildren());

    for (int i = 0; i < actual.getNumChildren(); ++i)
        if (auto d = differenceBetween (expected.children[(size_t) i], actual.getChild (i), here); ! d.empty())
            return d;

    return {};
}

[[noreturn]] void fail (const char* locale, const std::string& what, const std::string& text)
{
    std::fprintf (stderr, "In the \"%s\" locale, %s\nText: %s\n", locale, what.c_str(), text.c_str());
    std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Wrapped in the envelope the plug-in writes, with the length of the text.
    const auto blob = CraftedStates::envelope ({ reinterpret_cast<const char*> (data), size });
    const auto accepted = StateText::safeXmlText (blob.data(), (int) blob.size());

    if (! accepted.has_value())
        return 0;

    const auto text = accepted->toStdString();
    const auto expected = readWithExpat (text);

    if (expected == nullptr)
        fail ("C", "the guard let through a text that expat refuses", text);

    for (auto* locale : { "C", "C.UTF-8" })
    {
        if (std::setlocale (LC_ALL, locale) == nullptr)
            fail (locale, "the locale is missing", {});

        const auto xml = juce::parseXML (*accepted);

        if (xml == nullptr)
            fail (locale, "the framework's reader refused a text that the guard let through", text);

        if (const auto d = differenceBetween (*expected, juce::ValueTree::fromXml (*xml), {}); ! d.empty())
            fail (locale, d, text);
    }

    return 0;
}
