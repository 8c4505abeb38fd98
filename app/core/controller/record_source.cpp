#include "core/controller/record_source.h"

namespace toravel {

QString RecordSource::userId() const
{
    const Json &value = user();
    if (value.is_object()) {
        const auto id = value.find("id");
        if (id != value.end() && id->is_string())
            return QString::fromStdString(id->get<std::string>());
    }
    return {};
}

} // namespace toravel
