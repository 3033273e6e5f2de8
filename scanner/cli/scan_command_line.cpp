#include "scanner/cli/scan_command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "scanner/cli/url_input.h"
#include "text/standard_options.h"

namespace tavrion::scanner::cli {
namespace {

constexpr int kMostJobs = 64;

constexpr const char* kEmptyUrl = "L'URL non può essere vuoto.";

std::optional<int> job_count(std::string_view text) {
    int jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc{} || end != text.data() + text.size() || jobs < 1 || jobs > kMostJobs) {
        return std::nullopt;
    }
    return jobs;
}

}  // namespace

std::string usage_text() {
    return "Uso: tavrion_scan [--json] [-q] [--no-feeds | --offline | --refresh-feeds] "
           "[--jobs N] [--no-allowlist] URL...\n"
           "     tavrion_scan [opzioni] --eml FILE [--eml FILE]...\n"
           "     tavrion_scan --help | --version\n"
           "\n"
           "Analizza ogni URL con la stessa pipeline dello scanner desktop, con le impostazioni,\n"
           "la blacklist e le chiavi della cartella dati dell'utente.\n"
           "\n"
           "  URL         un indirizzo da analizzare; \"-\" legge gli URL dallo standard input,\n"
           "              uno per riga, man mano che arrivano (le righe vuote e quelle che\n"
           "              iniziano con \"#\" sono ignorate; una riga che non è un indirizzo,\n"
           "              con spazi o senza host, o che supera 64 KiB dà un risultato\n"
           "              \"rejected\")\n"
           "  --json      una riga JSON per URL sullo standard output (version, scanned_at,\n"
           "              url, address, ending, score, verdict, findings, feeds, report)\n"
           "              invece del riepilogo leggibile\n"
           "  -q, --quiet nessuna riga di log sullo standard error: solo i risultati\n"
           "  --no-feeds  non sincronizza i feed di threat intelligence prima delle analisi\n"
           "  --offline   usa solo le copie dei feed nella cache della cartella dati, senza\n"
           "              alcun download\n"
           "  --refresh-feeds\n"
           "              scarica di nuovo ogni feed, qualunque sia l'età della sua copia in\n"
           "              cache (senza opzioni: solo i feed più vecchi di CACHE_DURATION o\n"
           "              EXTERNAL_TORRENT_BLOCKLIST_TTL)\n"
           "  --jobs N    analizza fino a N URL in parallelo (1-64, predefinito 1); ogni riga\n"
           "              del log porta allora la posizione del suo URL\n"
           "  --eml FILE  analizza ogni link del messaggio e-mail FILE (.eml; \"-\" lo legge\n"
           "              dallo standard input), uno dopo l'altro; si può ripetere, non si\n"
           "              usa insieme a URL. Ogni riga JSON ha anche \"source\" (message, part,\n"
           "              text); il riepilogo raggruppa i link per messaggio, dal peggiore.\n"
           "              Un file che non è un messaggio dà stato di uscita 2\n"
           "  --no-allowlist\n"
           "              analizza come se l'allowlist non esistesse (per le verifiche):\n"
           "              ogni segnalazione conta e nessun sito è CONSENTITO\n"
           "  -h, --help  mostra questo aiuto\n"
           "  -V, --version\n"
           "              mostra la versione del programma\n"
           "\n"
           "Il log di ogni analisi va sullo standard error, riga per riga.\n"
           "Stato di uscita:\n"
           "  0  ogni URL è stato giudicato affidabile (almeno 80/100)\n"
           "  1  almeno un URL ha ottenuto meno di 80/100 o è in blacklist\n"
           "  2  almeno un URL non è stato giudicato (irraggiungibile, analisi fallita,\n"
           "     riga rifiutata) e nessuno è risultato a rischio; oppure un errore d'uso\n"
           "     o di scrittura sullo standard output\n";
}

std::string usage_error_text(const UsageError& error) {
    return "tavrion_scan: " + error.message +
           "\nUsa 'tavrion_scan --help' per maggiori informazioni.\n";
}

UsageError no_url_on_input() {
    return {"Nessun URL sullo standard input."};
}

ParsedCommand parse_command_line(const std::vector<std::string>& arguments) {
    switch (text::standard_option(arguments)) {
        case text::StandardOption::help:
            return HelpRequest{};
        case text::StandardOption::version:
            return VersionRequest{};
        case text::StandardOption::none:
            break;
    }
    ScanCommand command;
    bool options_ended = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && argument == "--json") {
            command.json = true;
        } else if (!options_ended && (argument == "--quiet" || argument == "-q")) {
            command.quiet = true;
        } else if (!options_ended && argument == "--no-feeds") {
            command.no_feeds = true;
        } else if (!options_ended && argument == "--offline") {
            command.offline = true;
        } else if (!options_ended && argument == "--refresh-feeds") {
            command.refresh_feeds = true;
        } else if (!options_ended && argument == "--no-allowlist") {
            command.no_allowlist = true;
        } else if (!options_ended && (argument == "--jobs" || argument.starts_with("--jobs="))) {
            std::string_view value;
            if (argument == "--jobs") {
                if (index + 1 == arguments.size()) {
                    return UsageError{"--jobs richiede un numero."};
                }
                value = arguments[++index];
            } else {
                value = std::string_view(argument).substr(std::string_view("--jobs=").size());
            }
            const std::optional<int> jobs = job_count(value);
            if (!jobs) {
                return UsageError{"--jobs richiede un numero da 1 a " + std::to_string(kMostJobs) +
                                  ", non '" + std::string(value) + "'."};
            }
            command.jobs = *jobs;
        } else if (!options_ended && (argument == "--eml" || argument.starts_with("--eml="))) {
            if (argument == "--eml" && index + 1 == arguments.size()) {
                return UsageError{"--eml richiede un file."};
            }
            std::string file = argument == "--eml"
                                   ? arguments[++index]
                                   : argument.substr(std::string_view("--eml=").size());
            if (file.empty()) {
                return UsageError{"--eml richiede un file."};
            }
            command.messages.push_back(std::move(file));
        } else if (!options_ended && argument == "-") {
            // Standard input is read once, at its first mention.
            if (!command.input_at) {
                command.input_at = command.urls.size();
            }
        } else if (!options_ended && argument.size() > 1 && argument.starts_with('-')) {
            return UsageError{"Opzione sconosciuta: " + argument};
        } else {
            std::string url = trimmed_url(argument);
            if (url.empty()) {
                return UsageError{kEmptyUrl};
            }
            command.urls.push_back(std::move(url));
        }
    }
    if (command.no_feeds + command.offline + command.refresh_feeds > 1) {
        return UsageError{"--no-feeds, --offline e --refresh-feeds si escludono a vicenda."};
    }
    if (!command.messages.empty()) {
        if (!command.urls.empty() || command.input_at) {
            return UsageError{"--eml non si usa insieme a URL da analizzare."};
        }
        if (std::ranges::count(command.messages, std::string("-")) > 1) {
            return UsageError{"Lo standard input può dare un solo messaggio (--eml -)."};
        }
        return command;
    }
    if (command.urls.empty() && !command.input_at) {
        return UsageError{"Nessun URL indicato."};
    }
    return command;
}

}  // namespace tavrion::scanner::cli
