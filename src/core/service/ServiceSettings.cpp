#include "core/service/ServiceSettings.h"

namespace tarnwick
{

juce::String getServiceBaseAddress()
{
    if (const auto* fromEnvironment = std::getenv ("TARNWICK_SERVICE_URL"))
        return juce::String::fromUTF8 (fromEnvironment).trim();

    return juce::String (TARNWICK_SERVICE_URL).trim();
}

const juce::String loggedOutEmail { TARNWICK_LOGGED_OUT_EMAIL };

const juce::StringArray adminIdentifiers = []
{
    auto list = juce::StringArray::fromTokens (TARNWICK_ADMIN_IDENTIFIERS, ",", {});
    list.trim();
    list.removeEmptyStrings();
    return list;
}();

const juce::String productsPageAddress { TARNWICK_PRODUCTS_PAGE_ADDRESS };

} // namespace tarnwick
