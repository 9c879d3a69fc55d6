#include "Registry.h"

Registry::~Registry() = default;

#ifndef _WIN32
namespace {
// A system without a registry: no key ever opens.
class NoRegistry final : public Registry
{
public:
    Key openKey(RegistryRoot, const std::string &) override { return nullptr; }
    std::optional<RegistryValue> queryValue(Key, const std::string &, std::size_t) override
    {
        return std::nullopt;
    }
    void closeKey(Key) override {}
};
} // namespace

Registry &systemRegistry()
{
    static NoRegistry none;
    return none;
}
#endif
