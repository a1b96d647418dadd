// Feeds arbitrary bytes to the compile filter as its standard input, under a mode word chosen by
// the first byte (or a word that is none of them), with the simulated script engine so the
// source's statements reach every conversion. Archived outcomes must read back as one value of
// the mode's class, in the very bytes the codec itself writes for that value; "test" output
// must be valid UTF-8; any crash, hang or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QByteArray>

#include "Filter.h"
#include "ScriptEngine.h"
#include "XCAF/XBinaryPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kWords[] = {"compile", "compilejs", "string", "arrayOfStrings", "date",
                                         "integer", "nothing",   "test",   "Compile"};
    const size_t choice = data[0] % std::size(kWords);
    const std::string word = kWords[choice];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    // The simulated statements may ask to wait; here they do not.
    const auto engine = Scrivlet::MakeSimulatedScriptEngine([](double) {});
    Scrivlet::FilterHooks hooks;
    hooks.log = [](const std::string&) {};
    const std::string output = Scrivlet::Filter({word}, input, *engine, hooks);
    if (output.empty())
        return 0;
    if (word == "Compile" || word == "nothing" || !Scrivlet::InputText(input))
        std::abort();
    if (word == "test")
    {
        if (!Scrivlet::InputText(output + '\0'))
            std::abort();
        return 0;
    }
    const QVResult<QVariant> value = XBinaryPropertyList::Read(QByteArray::fromStdString(output));
    if (!value)
        std::abort();
    const int type = value->typeId();
    const bool text = word == "compile" || word == "compilejs" || word == "string";
    if (text && type != QMetaType::QString)
        std::abort();
    if (word == "arrayOfStrings" && type != QMetaType::QVariantList)
        std::abort();
    if ((word == "date" || word == "integer") && type != QMetaType::LongLong)
        std::abort();
    // The filter's Qt-free writing and the codec's own give the same bytes.
    const QVResult<QByteArray> again = XBinaryPropertyList::Write(*value);
    if (!again || *again != QByteArray::fromStdString(output))
        std::abort();
    return 0;
}
