#pragma once
// Read-only access to the system registry, in the shape of the three calls
// the about box needs: open a key, read one value, close the key. Only
// Windows has a registry; elsewhere every key fails to open.
//
// Plain standard C++ on purpose: the Windows implementation must build with
// nothing but the platform headers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

// Value types as the registry numbers them.
constexpr std::uint32_t registryString = 1; // a string in the system's code page
constexpr std::uint32_t registryNumber = 4; // a 32-bit little-endian number

struct RegistryValue
{
    std::uint32_t type = 0;
    std::vector<unsigned char> bytes; // as written by the registry, terminator included
};

class Registry
{
public:
    using Key = void *;

    virtual ~Registry();

    // Opens a key for reading; nullptr when it cannot be opened.
    virtual Key openKey(RegistryRoot root, const std::string &path) = 0;
    // Reads a named value of an open key into at most `capacity` bytes;
    // nothing when it is missing or larger.
    virtual std::optional<RegistryValue> queryValue(Key key, const std::string &name,
                                                    std::size_t capacity) = 0;
    virtual void closeKey(Key key) = 0;
};

// The registry of the system the program runs on.
Registry &systemRegistry();
