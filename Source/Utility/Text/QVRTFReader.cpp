#include "Utility/Text/QVRTFReader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Utility/Text/QVStyledText.h"

namespace
{

// Code page 1252 from 0x80 to 0x9f; the rest of the page is Latin-1.
constexpr char16_t kCP1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

char16_t FromCP1252(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xa0 ? kCP1252High[byte - 0x80] : char16_t(byte);
}

enum class Destination : uint8_t
{
    kText,
    kSkip,
    kFontTable,
    kColourTable,
    kPicture,
    kImageReference,
    kFileReference,
};

struct State
{
    Destination destination = Destination::kText;
    int font = -1;
    int fontSize = 0; // half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int foreground = 0;
    int background = 0;
    int unicodeSkip = 1;
};

// Destinations whose text is not part of the document.
bool IsSkippedDestination(std::string_view word)
{
    static constexpr std::string_view kSkipped[] = {
        "annotation", "atnauthor",  "atnid",     "author",      "colorschememapping",
        "comment",    "datastore",  "docvar",    "fldinst",     "filetbl",
        "footer",     "footerf",    "footerl",   "footerr",     "footnote",
        "ftncn",      "ftnsep",     "ftnsepc",   "generator",   "header",
        "headerf",    "headerl",    "headerr",   "info",        "latentstyles",
        "listoverridetable", "listtable", "nonshppict", "objclass", "objdata",
        "operator",   "pgdsctbl",   "revtbl",    "rsidtbl",     "stylesheet",
        "subject",    "template",   "themedata", "title",       "userprops",
        "xmlnstbl",   "keywords",   "doccomm",   "company",     "mmathPr",
    };
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

class Reader
{
public:
    Reader(const QByteArray& data, const QVRTFReader::Attachments* attachments)
        : mData(data.constData()), mSize(data.size()), mAttachments(attachments)
    {
    }

    QVResult<QVStyledText> Run();

private:
    void AppendCharacter(char16_t c);
    void AppendDestinationText(char16_t c);
    void EndGroup();
    void ControlWord(std::string_view word, bool hasParameter, long parameter);
    void ControlSymbol(char symbol);
    void StartRunIfChanged();
    int HexValue(char c) const;

    const char* mData;
    qsizetype mSize;
    qsizetype mPosition = 0;
    const QVRTFReader::Attachments* mAttachments;

    std::vector<State> mStack;
    State mState;
    int mSkipCharacters = 0; // fallback characters still to skip after \u
    bool mStarredGroup = false; // the last "{" was followed by \*

    QString mText;
    std::vector<QVTextRun> mRuns;
    bool mFormattingChanged = true;

    std::unordered_map<int, QString> mFonts;
    int mFontEntry = 0;
    QString mFontName;
    std::vector<std::optional<QVTextColor>> mColours;
    int mRed = 0, mGreen = 0, mBlue = 0;
    bool mColourSet = false;

    QByteArray mPicture;
    int mPictureNibble = -1;
    QString mReferenceName;
    int mDefaultFont = -1;
};

int Reader::HexValue(char c) const
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void Reader::StartRunIfChanged()
{
    QVTextAttributes attributes;
    const int font = mState.font >= 0 ? mState.font : mDefaultFont;
    if (const auto found = mFonts.find(font); font >= 0 && found != mFonts.end())
        attributes.fontFamily = found->second;
    attributes.fontSize = mState.fontSize / 2.0;
    attributes.bold = mState.bold;
    attributes.italic = mState.italic;
    attributes.underline = mState.underline;
    if (mState.foreground > 0 && size_t(mState.foreground) < mColours.size())
        attributes.foreground = mColours[size_t(mState.foreground)];
    if (mState.background > 0 && size_t(mState.background) < mColours.size())
        attributes.background = mColours[size_t(mState.background)];
    if (!mRuns.empty() && mRuns.back().attributes == attributes)
        return;
    mRuns.push_back(QVTextRun{mText.size(), 0, std::move(attributes)});
}

void Reader::AppendCharacter(char16_t c)
{
    if (mSkipCharacters > 0)
    {
        --mSkipCharacters;
        return;
    }
    switch (mState.destination)
    {
    case Destination::kText:
        if (mFormattingChanged || mRuns.empty())
        {
            StartRunIfChanged();
            mFormattingChanged = false;
        }
        mText.append(QChar(c));
        mRuns.back().length++;
        break;
    default:
        AppendDestinationText(c);
        break;
    }
}

void Reader::AppendDestinationText(char16_t c)
{
    switch (mState.destination)
    {
    case Destination::kFontTable:
        if (c == u';')
        {
            if (mFonts.size() < size_t(QVRTFReader::kMaximumTableEntries))
                mFonts[mFontEntry] = mFontName.trimmed();
            mFontName.clear();
        }
        else if (mFontName.size() < 256)
            mFontName.append(QChar(c));
        break;
    case Destination::kColourTable:
        if (c == u';')
        {
            if (mColours.size() < size_t(QVRTFReader::kMaximumTableEntries))
            {
                if (mColourSet)
                    mColours.push_back(QVTextColor::RGB(uint8_t(std::clamp(mRed, 0, 255)),
                                                        uint8_t(std::clamp(mGreen, 0, 255)),
                                                        uint8_t(std::clamp(mBlue, 0, 255))));
                else
                    mColours.push_back(std::nullopt);
            }
            mRed = mGreen = mBlue = 0;
            mColourSet = false;
        }
        break;
    case Destination::kPicture:
        if (const int value = HexValue(char(c)); value >= 0)
        {
            if (mPictureNibble < 0)
                mPictureNibble = value;
            else
            {
                mPicture.append(char(mPictureNibble << 4 | value));
                mPictureNibble = -1;
            }
        }
        break;
    case Destination::kImageReference:
    case Destination::kFileReference:
        if (mReferenceName.size() < 1024)
            mReferenceName.append(QChar(c));
        break;
    default:
        break;
    }
}

void Reader::EndGroup()
{
    if (mState.destination == Destination::kFontTable && !mFontName.trimmed().isEmpty())
        AppendDestinationText(u';'); // an entry closed without its ";"
    const State ending = mState;
    mState = mStack.back();
    mStack.pop_back();
    mSkipCharacters = 0;
    mFormattingChanged = true;

    if (ending.destination == mState.destination)
        return;
    QVTextAttributes attributes;
    auto attachment = std::make_shared<QVTextAttachment>();
    if (ending.destination == Destination::kPicture)
    {
        if (!mPicture.isEmpty())
            attachment->image = QVImage::FromEncodedData(mPicture);
        mPicture.clear();
        mPictureNibble = -1;
        if (!attachment->image)
            return;
    }
    else if (ending.destination == Destination::kImageReference ||
             ending.destination == Destination::kFileReference)
    {
        const QString name = std::exchange(mReferenceName, QString()).trimmed();
        const auto found = mAttachments ? mAttachments->find(name) : QVRTFReader::Attachments::const_iterator();
        if (!mAttachments || found == mAttachments->end())
            return;
        if (const qsizetype space = name.indexOf(u' '); space > 0)
            attachment->fileName = name.mid(space + 1);
        if (ending.destination == Destination::kImageReference)
            attachment->image = QVImage::FromEncodedData(found->second);
        if (!attachment->image)
            attachment->fileContents = found->second;
    }
    else
        return;
    if (mState.destination != Destination::kText)
        return;
    StartRunIfChanged();
    // The attachment is part of the attributes, so the character gets a run of its own.
    QVTextAttributes withAttachment = mRuns.back().attributes;
    withAttachment.attachment = std::move(attachment);
    mRuns.push_back(QVTextRun{mText.size(), 1, std::move(withAttachment)});
    mText.append(QChar(kQVAttachmentCharacter));
    mFormattingChanged = true;
}

void Reader::ControlSymbol(char symbol)
{
    switch (symbol)
    {
    case '\\':
    case '{':
    case '}':
        AppendCharacter(char16_t(symbol));
        break;
    case '~':
        AppendCharacter(0x00a0);
        break;
    case '_':
        AppendCharacter(0x2011);
        break;
    case '-':
    case '|':
    case ':':
        if (mSkipCharacters > 0)
            --mSkipCharacters;
        break;
    case '\n':
    case '\r':
        AppendCharacter(u'\n');
        break;
    default:
        if (mSkipCharacters > 0)
            --mSkipCharacters;
        break;
    }
}

void Reader::ControlWord(std::string_view word, bool hasParameter, long parameter)
{
    const bool starred = std::exchange(mStarredGroup, false);
    const bool inText = mState.destination == Destination::kText;
    const auto setFlag = [&](bool& flag) {
        flag = !hasParameter || parameter != 0;
        mFormattingChanged = true;
    };
    const auto destination = [&](Destination d) {
        // A destination word counts only at the start of its group; elsewhere it changes nothing.
        mState.destination = d;
    };

    if (mSkipCharacters > 0 && word != "u")
    {
        --mSkipCharacters;
        return;
    }
    if (word == "par" || word == "sect" || word == "row")
        AppendCharacter(u'\n');
    else if (word == "line")
        AppendCharacter(0x2028);
    else if (word == "page")
        AppendCharacter(u'\f');
    else if (word == "tab" || word == "cell")
        AppendCharacter(u'\t');
    else if (word == "u" && hasParameter)
    {
        mSkipCharacters = 0;
        AppendCharacter(char16_t(parameter < 0 ? parameter + 65536 : parameter));
        mSkipCharacters = mState.unicodeSkip;
    }
    else if (word == "uc")
        mState.unicodeSkip = int(std::clamp<long>(hasParameter ? parameter : 1, 0, 8));
    else if (word == "emdash")
        AppendCharacter(0x2014);
    else if (word == "endash")
        AppendCharacter(0x2013);
    else if (word == "lquote")
        AppendCharacter(0x2018);
    else if (word == "rquote")
        AppendCharacter(0x2019);
    else if (word == "ldblquote")
        AppendCharacter(0x201c);
    else if (word == "rdblquote")
        AppendCharacter(0x201d);
    else if (word == "bullet")
        AppendCharacter(0x2022);
    else if (word == "f")
    {
        if (mState.destination == Destination::kFontTable)
        {
            mFontEntry = int(parameter);
            mFontName.clear();
        }
        else
        {
            mState.font = int(parameter);
            mFormattingChanged = true;
        }
    }
    else if (word == "deff")
        mDefaultFont = int(parameter);
    else if (word == "fs")
    {
        mState.fontSize = int(std::clamp<long>(hasParameter ? parameter : 24, 0, 32000));
        mFormattingChanged = true;
    }
    else if (word == "b")
        setFlag(mState.bold);
    else if (word == "i")
        setFlag(mState.italic);
    else if (word == "ul")
        setFlag(mState.underline);
    else if (word == "ulnone")
    {
        mState.underline = false;
        mFormattingChanged = true;
    }
    else if (word == "cf")
    {
        mState.foreground = int(parameter);
        mFormattingChanged = true;
    }
    else if (word == "cb" || word == "highlight" || word == "chcbpat")
    {
        mState.background = int(parameter);
        mFormattingChanged = true;
    }
    else if (word == "plain")
    {
        const State reset;
        mState.font = reset.font;
        mState.fontSize = reset.fontSize;
        mState.bold = mState.italic = mState.underline = false;
        mState.foreground = mState.background = 0;
        mFormattingChanged = true;
    }
    else if (word == "red" || word == "green" || word == "blue")
    {
        if (mState.destination == Destination::kColourTable)
        {
            (word == "red" ? mRed : word == "green" ? mGreen : mBlue) = int(parameter);
            mColourSet = true;
        }
    }
    else if (word == "fonttbl")
        destination(Destination::kFontTable);
    else if (word == "colortbl")
        destination(Destination::kColourTable);
    else if (word == "pict")
    {
        mPicture.clear();
        mPictureNibble = -1;
        destination(inText ? Destination::kPicture : Destination::kSkip);
    }
    else if (word == "qvimage" || word == "qvfile")
    {
        mReferenceName.clear();
        destination(inText ? (word == "qvimage" ? Destination::kImageReference : Destination::kFileReference)
                           : Destination::kSkip);
    }
    else if (word == "shppict")
    {
        // The picture inside is the one to show; \nonshppict holds a fallback copy.
    }
    else if (starred || IsSkippedDestination(word))
        destination(Destination::kSkip);
}

QVResult<QVStyledText> Reader::Run()
{
    if (mSize > QVRTFReader::kMaximumSize)
        return QVFailure(QStringLiteral("The RTF data is too large"));
    qsizetype start = 0;
    while (start < mSize && (mData[start] == ' ' || mData[start] == '\n' || mData[start] == '\r' ||
                             mData[start] == '\t'))
        ++start;
    if (mSize - start < 5 || std::memcmp(mData + start, "{\\rtf", 5) != 0)
        return QVFailure(QStringLiteral("The data is not RTF"));
    mPosition = start + 1;
    mStack.push_back(mState);
    mText.reserve(mSize / 2);

    while (mPosition < mSize && !mStack.empty())
    {
        const char c = mData[mPosition++];
        switch (c)
        {
        case '{':
            if (mStack.size() >= size_t(QVRTFReader::kMaximumDepth))
                return QVFailure(QStringLiteral("The RTF data is nested too deeply"));
            mStack.push_back(mState);
            mSkipCharacters = 0;
            mStarredGroup = false;
            break;
        case '}':
            if (mStack.size() == 1)
            {
                mStack.clear();
                break;
            }
            EndGroup();
            break;
        case '\\':
        {
            if (mPosition >= mSize)
                break;
            const char next = mData[mPosition];
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))
            {
                const qsizetype wordStart = mPosition;
                while (mPosition < mSize && mPosition - wordStart < 32 &&
                       ((mData[mPosition] >= 'a' && mData[mPosition] <= 'z') ||
                        (mData[mPosition] >= 'A' && mData[mPosition] <= 'Z')))
                    ++mPosition;
                const std::string_view word(mData + wordStart, size_t(mPosition - wordStart));
                bool negative = false;
                bool hasParameter = false;
                long parameter = 0;
                if (mPosition < mSize && mData[mPosition] == '-')
                {
                    negative = true;
                    ++mPosition;
                }
                const qsizetype digitsStart = mPosition;
                while (mPosition < mSize && mData[mPosition] >= '0' && mData[mPosition] <= '9')
                {
                    // Parameters are 16-bit in the format; longer digit runs saturate.
                    if (mPosition - digitsStart < 10)
                        parameter = parameter * 10 + (mData[mPosition] - '0');
                    ++mPosition;
                }
                hasParameter = mPosition > digitsStart;
                parameter = std::clamp<long>(negative ? -parameter : parameter, -2147483647L, 2147483647L);
                if (mPosition < mSize && mData[mPosition] == ' ')
                    ++mPosition;
                if (word == "bin" && hasParameter)
                {
                    const qsizetype length = std::clamp<qsizetype>(parameter, 0, mSize - mPosition);
                    if (mState.destination == Destination::kPicture)
                        mPicture.append(mData + mPosition, length);
                    mPosition += length;
                    break;
                }
                ControlWord(word, hasParameter, parameter);
            }
            else if (next == '\'')
            {
                mStarredGroup = false;
                if (mPosition + 2 < mSize && HexValue(mData[mPosition + 1]) >= 0 &&
                    HexValue(mData[mPosition + 2]) >= 0)
                {
                    const auto byte =
                        uint8_t(HexValue(mData[mPosition + 1]) << 4 | HexValue(mData[mPosition + 2]));
                    mPosition += 3;
                    AppendCharacter(FromCP1252(byte));
                }
                else
                    ++mPosition;
            }
            else if (next == '*')
            {
                ++mPosition;
                mStarredGroup = true;
            }
            else
            {
                ++mPosition;
                mStarredGroup = false;
                ControlSymbol(next);
            }
            break;
        }
        case '\r':
        case '\n':
            break;
        default:
        {
            mStarredGroup = false;
            if (mState.destination == Destination::kText && mSkipCharacters == 0 && uint8_t(c) < 0x80 &&
                c != '\t')
            {
                // The common case: a stretch of plain characters in the current style.
                if (mFormattingChanged || mRuns.empty())
                {
                    StartRunIfChanged();
                    mFormattingChanged = false;
                }
                qsizetype end = mPosition;
                while (end < mSize && uint8_t(mData[end]) < 0x80 && mData[end] != '\\' && mData[end] != '{' &&
                       mData[end] != '}' && mData[end] != '\r' && mData[end] != '\n' && mData[end] != '\t')
                    ++end;
                mText.append(QLatin1StringView(mData + mPosition - 1, end - mPosition + 1));
                mRuns.back().length += end - mPosition + 1;
                mPosition = end;
            }
            else
                AppendCharacter(c == '\t' ? u'\t' : FromCP1252(uint8_t(c)));
            break;
        }
        }
    }
    return QVStyledText::FromRuns(mText, std::move(mRuns));
}

} // namespace

QVResult<QVStyledText> QVRTFReader::Read(const QByteArray& data, const Attachments* attachments)
{
    return Reader(data, attachments).Run();
}
