// ParameterList: parses a run request into the test's parameters, in declaration order.
#include "test/parameter_list.h"

#include "persist/stream_ops.h"

ClassRegistrar<ParameterList> ParameterListClassRegistrar;

ParameterList::~ParameterList() = default;

void ParameterList::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    if (dir) {
        auto& out = static_cast<optstream&>(stream);
        out << static_cast<unsigned int>(parameters.size());
        for (Parameter* parameter : parameters)
            out.WriteReference(parameter);
        return;
    }
    // The list does not own its parameters: every entry must name one read before it.
    auto& in = static_cast<iptstream&>(stream);
    unsigned int count = ReadBoundedCount(in);
    for (unsigned int i = 0; i < count; ++i) {
        Parameter* parameter = ReadTypedReference<Parameter>(in, ReferenceKind::Shared);
        if (parameter != nullptr)
            parameters.push_back(parameter);
    }
}

void ParameterList::Insert(Parameter* parameter) {
    parameters.push_back(parameter);
}

void ParameterList::Parse(XmlObject request) {
    for (Parameter* parameter : parameters)
        parameter->SetValue(request.GetAttributeValue(parameter->GetName(), ""));
}

XmlObject ParameterList::ToXml() const {
    XmlObject element;
    for (const Parameter* parameter : parameters)
        element.AddObject(parameter->ToXml());
    return element;
}
