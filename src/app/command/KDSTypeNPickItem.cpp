#include "KDSTypeNPickItem.h"

#include <cctype>
#include <climits>

namespace {

// A number as scanf's "%d" reads it at the start of the text: blanks, an
// optional sign and at least one digit; the text after it does not matter.
// False when there is no number or it does not fit an int.
bool ScanInt(const char* text, int& value) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    long long number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        number = number * 10 + (*text - '0');
        if (number > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) number = -number;
    if (number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

KDSTypeNPickItem::KDSTypeNPickItem(int kind, int count) : m_iKind(kind), m_iCount(count) {}

KDSTypeNPickItem::~KDSTypeNPickItem() {}

bool KDSTypeNPickItem::ParseFieldToken(int& kind, int& count, const VTString& token) {
    VTString word = token.Trimmed();
    word.MakeUpper();
    const char* text = word.GetStr();
    if (word.Compare("<NODE>") == 0) {
        kind = KIND_WORD_NODE;
        count = 1;
        return true;
    }
    if (word.Compare("<ELEMENT>") == 0) {
        kind = KIND_WORD_ELEMENT;
        count = 1;
        return true;
    }
    int number = 0;
    if (text[0] == '<' && text[1] == '>' && ScanInt(text + 2, number)) {
        if (number < 1) return false;
        kind = KIND_FREE;
        count = number;
        return true;
    }
    if (text[0] == ':' && ScanInt(text + 1, number)) {
        if (number < KIND_NODE || number > KIND_ELEMENT_END) return false;
        kind = number;
        count = word.Find(":?") >= 0 ? ANY_COUNT : 1;
        return true;
    }
    return false;
}
