#include "control_panel/panel_pages.h"

#include <array>

#include "storage/credential_store.h"

namespace tavrion::control_panel {
namespace {

constexpr std::array<PageSpec, 5> kPages{{
    {PageId::dashboard, "dashboard", "Dashboard", "System Dashboard",
     "Panoramica dello stato dei servizi di Tavrion."},
    {PageId::api_gateway, "api_gateway", "API Gateway", "API Management Gateway",
     "Gestisci le chiavi per i database delle minacce esterne."},
    {PageId::ai_scoring, "ai_scoring", "AI Scoring Setup", "AI Scoring Penalties",
     "Modula i pesi per il Machine Learning (Penalità da 0 a 100)."},
    {PageId::network, "network", "Network Constraints", "Network & Cache Properties",
     "Valori temporali (in millisecondi) e proxy network predefiniti."},
    {PageId::blacklist, "blacklist", "Custom Blacklist DB", "Security Blacklist",
     "Vettore locale di sicurezza (Aggiornamento istantaneo)."},
}};

constexpr const char* kBuiltInTorrentBlocklist =
    "https://blocklistproject.github.io/Lists/torrent.txt";

constexpr std::array<const char*, 4> kCacheChoices{"3600000", "7200000", "86400000", "0"};
constexpr std::array<const char*, 3> kTimeoutChoices{"2000", "5000", "10000"};
constexpr std::array<const char*, 2> kTorrentTtlChoices{"86400000", "604800000"};

constexpr std::array<FieldSpec, 6> kApiFields{{
    {"Google AI Key (Gemini/Gemma)",
     storage::kGoogleAiKey,
     "Chiave API per i modelli AI generativi.",
     FieldKind::masked,
     {}},
    {"Google Safe Browsing",
     storage::kGoogleSafeBrowseKey,
     "Chiave API per i servizi di Google.",
     FieldKind::masked,
     {}},
    {"VirusTotal API",
     storage::kVirusTotalKey,
     "Chiave API per il blocco malware. (Opzionale).",
     FieldKind::masked,
     {}},
    {"AbuseIPDB endpoint",
     "ABUSEIPDB_API",
     "URL dell'endpoint per l'analisi IP.",
     FieldKind::text,
     {}},
    {"URLHaus endpoint",
     "URLHAUS_API",
     "URL dell'endpoint API di URLHaus, il servizio di abuse.ch.",
     FieldKind::text,
     {},
     "https://urlhaus-api.abuse.ch/v1/url/"},
    {"URLhaus Auth-Key",
     storage::kUrlhausAuthKey,
     "Chiave Auth-Key abuse.ch per scaricare il feed URLhaus.",
     FieldKind::masked,
     {}},
}};

constexpr std::array<FieldSpec, 9> kScoringFields{{
    {"Assenza HTTPS (%)",
     "AI_SCORE_PENALTIES.NO_HTTPS",
     "Malus applicato se il sito è Http.",
     FieldKind::text,
     {},
     "40"},
    {"URL Sospetto Lungo (%)",
     "AI_SCORE_PENALTIES.LONG_URL",
     "Malus per eccessivi caratteri.",
     FieldKind::text,
     {},
     "10"},
    {"Link Shortener (%)",
     "AI_SCORE_PENALTIES.SHORTENER",
     "Malus per dominio accorciato (bit.ly etc).",
     FieldKind::text,
     {},
     "15"},
    {"Rilevamento Malicious DB (%)",
     "AI_SCORE_PENALTIES.MALICIOUS_DB",
     "Malus se rilevato nei database esterni.",
     FieldKind::text,
     {},
     "100"},
    {"Link Ingannevole (%)",
     "AI_SCORE_PENALTIES.DECEPTIVE_LINK",
     "Malus per link e-mail dal testo ingannevole.",
     FieldKind::text,
     {},
     "50"},
    {"Dominio Sosia (%)",
     "AI_SCORE_PENALTIES.LOOKALIKE",
     "Malus per ogni dominio protetto che il nome imita (omografi, refusi, parole d'azione).",
     FieldKind::text,
     {},
     "40"},
    {"Modulo Credenziali Sospetto (%)",
     "AI_SCORE_PENALTIES.CREDENTIAL_FORM",
     "Malus per moduli che inviano password o dati di carta a un altro dominio.",
     FieldKind::text,
     {},
     "50"},
    {"Brand Impersonato (%)",
     "AI_SCORE_PENALTIES.BRAND_MISMATCH",
     "Malus se la pagina usa il nome di un marchio protetto su un dominio non suo.",
     FieldKind::text,
     {},
     "50"},
    {"Domini Protetti dell'Organizzazione",
     "PROTECTED_DOMAINS",
     "Domini propri da proteggere dai sosia, separati da virgole (es. azienda.it, azienda.com).",
     FieldKind::list,
     {}},
}};

constexpr std::array<FieldSpec, 5> kNetworkFields{{
    {"Base Jina Proxy URL", "CONTENT_PROXY_BASE", nullptr, FieldKind::text, {}},
    {"Torrent DB Origin",
     "EXTERNAL_TORRENT_BLOCKLIST_URL",
     nullptr,
     FieldKind::text,
     {},
     kBuiltInTorrentBlocklist,
     "Vuoto: il feed predefinito. \"off\": feed disattivato."},
    {"Cache Duration (ms)", "CACHE_DURATION", nullptr, FieldKind::choices, kCacheChoices,
     "3600000"},
    {"Request Timeout (ms)", "REQUEST_TIMEOUT", nullptr, FieldKind::choices, kTimeoutChoices,
     "5000"},
    {"Torrent TTL (ms)", "EXTERNAL_TORRENT_BLOCKLIST_TTL", nullptr, FieldKind::choices,
     kTorrentTtlChoices, "86400000"},
}};

constexpr std::array<DashboardCard, 3> kDashboardCards{{
    {CardValue::ai_key, "Cloud AI (Gemini/Gemma)"},
    {CardValue::stored_keys, "Endpoint API Live"},
    {CardValue::blacklist_count, "Domini in Blacklist"},
}};

}  // namespace

std::span<const PageSpec> panel_pages() {
    return kPages;
}

std::span<const FieldSpec> page_fields(PageId page) {
    switch (page) {
        case PageId::api_gateway:
            return kApiFields;
        case PageId::ai_scoring:
            return kScoringFields;
        case PageId::network:
            return kNetworkFields;
        case PageId::dashboard:
        case PageId::blacklist:
            break;
    }
    return {};
}

std::span<const DashboardCard> dashboard_cards() {
    return kDashboardCards;
}

}  // namespace tavrion::control_panel
