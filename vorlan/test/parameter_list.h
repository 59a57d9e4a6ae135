// ParameterList: a test's parameters in declaration order. It does not own them.
#pragma once

#include <list>

#include "persist/class_registrar.h"
#include "test/parameter.h"

class VORLAN_EXPORT ParameterList : public Persistent {
  public:
    ParameterList() = default;
    ParameterList(const ParameterList&) = default;
    ParameterList& operator=(const ParameterList&) = default;
    ~ParameterList() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    const char* GetRealClassName() const override { return "ParameterList"; }
    VORLAN_PERSISTENT_COPY(ParameterList)

    void Insert(Parameter* parameter);
    void Clear() { parameters.clear(); }
    // Gives every parameter its value from the request's attribute of the same name.
    void Parse(XmlObject request);
    // A tagless element whose children are the parameters' elements.
    XmlObject ToXml() const;
    bool UnitTest() { return true; }
    const std::list<Parameter*>& GetParameters() const { return parameters; }

  private:
    std::list<Parameter*> parameters;
};
