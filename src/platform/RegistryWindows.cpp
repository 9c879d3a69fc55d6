// The Windows registry through advapi32.
#ifdef _WIN32
#include "Registry.h"

#include <windows.h>

namespace {
HKEY rootHandle(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users: return HKEY_USERS;
    }
    // Reached only by a value outside the enumeration; the switch covers every named root.
    return HKEY_LOCAL_MACHINE;
}

class WindowsRegistry final : public Registry
{
public:
    Key openKey(RegistryRoot root, const std::string &path) override
    {
        // Read access only: asking for write rights as well fails for users
        // without administrator rights, and nothing here writes.
        HKEY key = nullptr;
        if (RegOpenKeyExA(rootHandle(root), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return nullptr;
        return key;
    }

    // `size` goes in as the room in the buffer and comes back as the bytes written. A value larger
    // than `capacity` makes the call fail with an error code, so it yields nothing rather than a
    // cut-off value.
    std::optional<RegistryValue> queryValue(Key key, const std::string &name, std::size_t capacity) override
    {
        RegistryValue value;
        value.bytes.assign(capacity, 0);
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(capacity);
        if (RegQueryValueExA(static_cast<HKEY>(key), name.c_str(), nullptr, &type,
                             value.bytes.data(), &size) != ERROR_SUCCESS)
            return std::nullopt;
        value.type = type;
        // Trims the zero-filled buffer to what was read: with a capacity of 256, a 32-bit number
        // leaves 4 bytes.
        value.bytes.resize(size);
        return value;
    }

    // Must be called once for each key openKey() returned, and not for nullptr.
    void closeKey(Key key) override { RegCloseKey(static_cast<HKEY>(key)); }
};
} // namespace

Registry &systemRegistry()
{
    static WindowsRegistry registry;
    return registry;
}
#endif
