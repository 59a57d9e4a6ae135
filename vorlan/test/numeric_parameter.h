// NumericParameter<int>: a whole number with a range, given as an arithmetic expression
// (decimal or 0x hexadecimal, K/M/G suffixes, MIN/MAX, + - * /, parentheses).
//
// Evaluation: "*" and "/" bind tighter and go left to right; "+" and "-" take everything to
// their right as one operand (10-2-3 is 11). Arithmetic wraps at the width of T. Every
// rejection is FrontendError("Parameter outside acceptable range", detail). Groups nest at
// most kMaxNesting deep (the text is operator input; deeper nesting is refused as a
// malformed expression rather than recursing without bound).
#pragma once

#include <string>

#include "test/parameter.h"
#include "vex/strings.h"
#include "vorlan/export.h"

template <typename T>
class VORLAN_EXPORT NumericParameter : public Parameter {
  public:
    NumericParameter();
    NumericParameter(const NumericParameter&) = default;
    NumericParameter& operator=(const NumericParameter&) = default;
    ~NumericParameter() override = default;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "NumericParameter < T >"; }
    Persistent* CreateCopy() const override { return new NumericParameter(*this); }
    void CopyFromPointer(const Persistent* other) override;

    using Parameter::Set;
    void Set(const std::string& name, const std::string& caption, const std::string& description,
             T defaultValue, T min, T max);
    void MakeDefaultValueString();
    T GetValue() const { return value; }
    std::string GetDefaultValue() const override { return defaultValueString; }
    std::string GetType() const override;
    XmlObject ToXml() const override;
    void SetValue(const std::string& text) override;
    T CalculateFromString(std::string text);
    T ReplaceMaxMin(std::string token, StringTokenizer& tokenizer);

    static constexpr int kMaxNesting = 64;

  private:
    T Evaluate(std::string text, int nesting);
    T Operand(const std::string& token, StringTokenizer& tokenizer, int nesting);

    T value;
    T defaultValue;
    T min;
    T max;
    std::string defaultValueString;
};

// The component instantiates (and exports) it for int.
extern template class NumericParameter<int>;
