/*
 * Keeps one password in two places: an item in the desktop's secret store and a copy for this run.
 * Each access opens the default collection afresh, works on it and releases it again. One mutex
 * covers the copy and the flag saying whether the last access reached the store. Get refreshes the
 * copy from the store, Set writes the copy first and then the store, and TakeOver passes a
 * settings entry through Set before deleting it. The service calls are synchronous, so the mutex
 * stays held while the service is working.
 */
#include "sip/SipSecret.h"

#include <libsecret/secret.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include <wx/config.h>

namespace {

// The item is found by its schema and the setting it stands for.
constexpr const char* kSetting = "ParamSIP/Password0";
constexpr const char* kLabel = "Merovax: SIP test call password";

const SecretSchema* Schema()
{
    // Built once, on first use, and kept for the whole process, so the returned pointer stays
    // valid.
    static const SecretSchema schema = [] {
        SecretSchema s;
        // The zeroed slots after the first attribute end the attribute list, which libsecret reads
        // up to a null name.
        std::memset(&s, 0, sizeof s);
        s.name = "ru.tavr.Merovax.ParamSIP";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "setting";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

std::mutex g_Lock;
wxString g_Session;
bool g_Answered = false;
// Atomic because EverAnswered reads it without taking g_Lock.
std::atomic<bool> g_EverAnswered{false};

// The default collection when the service answers and the collection is open; no prompt.
SecretCollection* OpenCollection(SecretService** service)
{
    GError* error = nullptr;
    *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (*service == nullptr)
    {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    SecretCollection* collection =
        secret_collection_for_alias_sync(*service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error)
        g_error_free(error);
    // A locked collection is given up here and then handled like a missing one, so the service
    // goes too. On a null return the caller has nothing to release; otherwise it owns a reference
    // to both objects.
    if (collection != nullptr && secret_collection_get_locked(collection))
    {
        g_object_unref(collection);
        collection = nullptr;
    }
    if (collection == nullptr)
    {
        g_object_unref(*service);
        *service = nullptr;
    }
    return collection;
}

GHashTable* Attributes()
{
    return secret_attributes_build(Schema(), "setting", kSetting, nullptr);
}

// The stored value; nullopt when no store answered.
std::optional<wxString> Lookup()
{
    SecretService* service = nullptr;
    SecretCollection* collection = OpenCollection(&service);
    if (collection == nullptr)
        return std::nullopt;
    GHashTable* attributes = Attributes();
    GError* error = nullptr;
    // Only unlocked items, with their secrets: a search that would need a prompt finds nothing.
    GList* items = secret_service_search_sync(service, Schema(), attributes, SECRET_SEARCH_LOAD_SECRETS, nullptr, &error);
    g_hash_table_unref(attributes);
    std::optional<wxString> out;
    if (error == nullptr)
    {
        // An empty string means the store answered but holds no password, which differs from
        // nullopt: Get then clears this run's copy instead of keeping it.
        out = wxString();
        for (GList* l = items; l != nullptr; l = l->next)
            if (SecretValue* value = secret_item_get_secret(SECRET_ITEM(l->data)))
            {
                if (const gchar* text = secret_value_get_text(value))
                    *out = wxString::FromUTF8(text);
                secret_value_unref(value);
                break;
            }
    }
    else
        g_error_free(error);
    g_list_free_full(items, g_object_unref);
    g_object_unref(collection);
    g_object_unref(service);
    return out;
}

// Stores or, for an empty password, removes the item; false when no store answered.
bool Store(const wxString& password)
{
    SecretService* service = nullptr;
    SecretCollection* collection = OpenCollection(&service);
    if (collection == nullptr)
        return false;
    GHashTable* attributes = Attributes();
    GError* error = nullptr;
    bool ok;
    if (password.empty())
    {
        // The clear call also returns false when no item matched, so success is judged by the
        // error alone: removing a password that was never stored counts as done.
        secret_service_clear_sync(service, Schema(), attributes, nullptr, &error);
        ok = error == nullptr;
    }
    else
    {
        const wxScopedCharBuffer utf8 = password.utf8_str();
        // The length is in UTF-8 bytes, not characters: a password of one "é" gives 2.
        SecretValue* value = secret_value_new(utf8.data(), static_cast<gssize>(utf8.length()), "text/plain");
        // An item with the same attributes in this collection is updated, so repeated saves do not
        // pile up entries.
        ok = secret_service_store_sync(service, Schema(), attributes, g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection)),
                                       kLabel, value, nullptr, &error) != FALSE;
        secret_value_unref(value);
    }
    if (error)
        g_error_free(error);
    g_hash_table_unref(attributes);
    g_object_unref(collection);
    g_object_unref(service);
    return ok;
}

// The caller must hold g_Lock, which guards g_Answered.
void Answered(bool answered)
{
    g_Answered = answered;
    if (answered)
        g_EverAnswered = true;
}

}  // namespace

wxString CSipSecret::Get()
{
    std::lock_guard lk(g_Lock);
    const std::optional<wxString> stored = Lookup();
    Answered(stored.has_value());
    if (stored)
        g_Session = *stored;
    return g_Session;
}

void CSipSecret::Set(const wxString& password)
{
    std::lock_guard lk(g_Lock);
    // Set before the store is tried, so the password survives for this run when the store fails.
    g_Session = password;
    Answered(Store(password));
}

void CSipSecret::TakeOver(const wxString& group, const wxString& key)
{
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath(group);
    wxString legacy;
    // With no old entry nothing is set; going on would overwrite the stored password with an empty
    // one.
    if (!config->Read(key, &legacy))
        return;
    // Set and StoreAnswered each lock g_Lock, which is not recursive, so this method must not hold
    // it itself.
    Set(legacy);
    if (!StoreAnswered())
        return;
    config->SetPath(group);
    config->DeleteEntry(key);
    config->Flush();
}

bool CSipSecret::StoreAnswered()
{
    std::lock_guard lk(g_Lock);
    return g_Answered;
}

bool CSipSecret::EverAnswered()
{
    return g_EverAnswered;
}

void CSipSecret::ForgetSession()
{
    std::lock_guard lk(g_Lock);
    g_Session.clear();
    // g_EverAnswered is left as it is, since it speaks for the process and not for one run.
    g_Answered = false;
}
