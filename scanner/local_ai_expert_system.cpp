#include "scanner/local_ai_expert_system.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "scanner/finding_names.h"

namespace tavrion::scanner {
namespace {

constexpr std::string_view kRobot = "\U0001F916";
constexpr std::string_view kFire = "\U0001F525";
constexpr std::string_view kPirateFlag = "\U0001F3F4\u200D\u2620\uFE0F";
constexpr std::string_view kNoEntry = "\u26D4";
constexpr std::string_view kWarning = "\u26A0\uFE0F";
constexpr std::string_view kSkull = "\U0001F480";

constexpr std::size_t kSeparatorWidth = 50;

constexpr Points kPerfectScore = 100;
constexpr Points kAmbiguousBelow = 80;
constexpr Points kCriticalBelow = 50;
constexpr Points kIsolateAtOrBelow = 40;

constexpr std::string_view kCleanVerdict =
    "L'Intelligenza Artificiale ha determinato che l'infrastruttura di questo dominio risulta "
    "pulita. Non sussistono parametri negativi riguardo protocolli crittografici, layout di rete o "
    "file binari.";
constexpr std::string_view kCleanCaution =
    "Il punteggio perfetto riflette un'analisi statica/dinamica pulita. Tuttavia, procedi sempre "
    "con cautela qualora il sito richieda fatturazione.";
constexpr std::string_view kGeneralAlarm =
    " **ALLARME GENERALE**: Questo dominio/URL è stato storicizzato e confermato come minaccioso "
    "da SOC o Antivirus attivi a livello globale (URLHaus / OTI).";
constexpr std::string_view kGeneralAdvice =
    "Consiglio dell'IA: Troncare immediatamente le connessioni verso l'host ed inserirlo nella "
    "Blacklist del perimetro firewall.";
constexpr std::string_view kPiracyAlarm =
    " **ALLARME PIRATERIA / TORRENT**: Il DNS del domino è mappato nelle blocklist globali "
    "dedicate ai Network Torrent e siti di streaming illegali. Per Policy Aziendale "
    "Zero-Tolerance il sito è INAFFIDABILE. Rischio di multa per violazione Copyright o "
    "scaricamento di Ransomware travestiti da Crack.";
constexpr std::string_view kFactorHeader = "**Fattori Determinanti dell'IA:**";
constexpr std::string_view kConclusionPrefix = "Conclusione SOC Direzionale: ";

// One explanatory line per kind of Finding: shown once when any of the names
// is present, unless the name that supersedes it is present too.
struct FactorRule {
    std::array<std::string_view, kSafeBrowsingFindings.size()> any_of;
    std::string_view superseded_by;
    std::string_view emoji;
    std::string_view text;
};

constexpr FactorRule kFactorRules[] = {
    {{kFindingInsecureProtocol},
     "",
     kNoEntry,
     "Assenza TLS: I pacchetti viaggiano in chiaro. Facile bersaglio di MITM e Sniffing."},
    {{kFindingDga},
     "",
     kNoEntry,
     "Anomalia Lessicale (DGA): L'algoritro neurale rileva che il dominio non è stato generato da "
     "un umano, bensì da una machina (botnet)."},
    {{kFindingRiskyTld},
     "",
     kWarning,
     "TLD Sospetto: Questo suffisso di dominio è venduto a pochi centesimi, storicamente preferito "
     "dai truffatori."},
    {{kFindingTyposquatting},
     "",
     kNoEntry,
     "Frode Aziendale: Il cluster rileva un probabile attacco di typo-squatting, un truffatore "
     "tenta di rubare la veste grafica di un'azienda blasonata."},
    {{kFindingMalwareFile, kFindingEncryptedArchive},
     "",
     kNoEntry,
     "Payload Offuscato: Il link forza lo sniffing di un pacchetto locale con estensioni di "
     "manipolazione di sistema (.exe, .zip ecc)."},
    {{kFindingZeroTrust},
     "",
     kSkull,
     "[REGOLA ZERO-TRUST IMPLODSA]: Massima criticità! Il sito viola la combo finale aziendale: "
     "spinge l'utente con NLP o crypto truffaldine, celandosi dietro la totale assenza di società "
     "o partiti IVA legittime. Si tratta matematicamente di una FRODE IN CORSO."},
    {{kFindingNoLegalCompliance},
     kFindingZeroTrust,
     kWarning,
     "Mancanza Compliance Legale / Truffa E-Commerce: Il sito non possiede una documentazione "
     "legale di base (Privacy Policy, P.IVA, Termini). Estremamente indicativo di sito usa-e-getta "
     "o contraffatto."},
    {{kFindingPhishingPattern},
     "",
     kNoEntry,
     "Ingegneria Sociale NLP: L'analisi lessicale ha rilevato parole chiave manipolatorie o "
     "minatoriamente aggressive tipiche del Phishing ('infetto', 'urgente', 'bloccato')."},
    {{kFindingCryptoOnlyPayments},
     "",
     kWarning,
     "Rischio E-Commerce (Crypto-Only): Il sito forza e spinge il tracciamento dei pagamenti verso "
     "Blockchain anonime o non verificabili. Altissimo rischio di fondi truffa."},
    {{kFindingHiddenFrame, kFindingObfuscatedScript},
     "",
     kNoEntry,
     "Malware Comportamentale (DOM): Durante lo scrape locale, l'IA ha rilevato Javascript "
     "offuscato o iframes di bypass per drive-by download/tracking estremo o furto di sessione."},
    {{kFindingNoSecurityHeaders},
     "",
     kWarning,
     "Sicurezza Rete Debole (HSTS/CSP): Il server non dispone di politiche CSP o protezioni contro "
     "Clickjacking (Headers mancanti)."},
    {{kFindingBrowserMiner},
     "",
     kNoEntry,
     "Iniezioni Miner Wasm: Trovate chiamate alle librerie WebAssembly usate comunemente per "
     "operazioni cripto-mining o evasione anti-debug."},
    {{kFindingNoClickEvasion},
     "",
     kWarning,
     "Skimming Evasivo: Trovati tentativi di bloccare l'interazione utente per ostacolare le "
     "ispezioni manuali e il download di sorgenti."},
    {{kFindingVulnerableBanner},
     "",
     kWarning,
     "Indice di Abbandono: Il server diffonde informazioni critiche con software gravemente "
     "obsoleto esposto pubblicamente."},
    {{kFindingPiracyKeywords},
     "",
     kPirateFlag,
     "[ALLERTA AZIENDALE] Disclaimer Pirateria: I contenuti della pagina offrono esplicitamente "
     "'Seeders/Torrent/Crack', che rappresentano il veicolo principale di infezione tramite "
     "dropper (Ransomware) nell'ecosistema Desktop."},
    {{kFindingNewbornCertificate},
     "",
     kSkull,
     "DEEP SEC (Certificato Sospetto): Il certificato HTTPS del sito è stato emesso da pochissimi "
     "giorni (<14g). Fortissimo campanello d'allarme per campagne Phishing e siti fake "
     "usa-e-getta."},
    {{kFindingExposedAdminPorts},
     "",
     kSkull,
     "DEEP SEC (Botnet/Compromissione): La macchina nasconde porte d'esecuzione remota attive "
     "(SSH/RDP/Telnet). Trattasi quasi certamente di un server compromesso o di dominio "
     "command-and-control."},
    {{kFindingCrossOriginRedirect},
     "",
     kWarning,
     "DEEP SEC (Cloaking Evasivo): Trovate catene di Drop-Zone. Il link forza a saltare verso "
     "domini periferici, pratica comune usata nei tracciamenti maligni (Traffic Distribution "
     "Systems)."},
    {{kFindingDeceptiveLink},
     "",
     kNoEntry,
     "Link Ingannevole (E-mail): Il testo visibile del link mostra un sito, ma il link porta a "
     "un dominio diverso. È il trucco classico del phishing via posta: non fidarti del testo, "
     "guarda la destinazione."},
    {{kFindingLookalike},
     "",
     kNoEntry,
     "Dominio Sosia: Il nome del dominio imita quello di un'organizzazione protetta con caratteri "
     "di altri alfabeti, errori di battitura o parole come 'login' e 'verifica'. A colpo d'occhio "
     "l'utente crede di essere sul sito autentico."},
    {{kFindingCredentialForm},
     "",
     kSkull,
     "Furto Credenziali: La pagina contiene un modulo che raccoglie password, dati della carta o "
     "codici OTP e li spedisce a un altro dominio o senza cifratura. Non inserire alcun dato."},
    {{kFindingBrandMismatch},
     "",
     kNoEntry,
     "Brand Impersonato: La pagina si presenta con il nome di un marchio noto e chiede dati "
     "riservati, ma il dominio non appartiene a quel marchio. Tipico dei siti clone di phishing."},
    {kSafeBrowsingFindings, "", kFire,
     "REPUTAZIONE ONLINE (Google Safe Browsing): Google elenca l'indirizzo tra le minacce attive "
     "(malware, phishing o software indesiderato). Aprirlo espone la postazione a infezione o "
     "furto di credenziali."},
    {{kVirusTotalFinding},
     "",
     kFire,
     "REPUTAZIONE ONLINE (VirusTotal): Più motori antivirus indipendenti classificano l'URL come "
     "malevolo. Il consenso tra motori esclude il falso positivo del singolo scanner."},
    {{kUrlhausFinding},
     "",
     kFire,
     "REPUTAZIONE ONLINE (URLhaus): abuse.ch censisce l'URL come punto di distribuzione di "
     "malware. Il link scarica o ha scaricato payload malevoli (dropper, botnet, ransomware)."},
};

class FindingNames {
  public:
    explicit FindingNames(const Findings& findings) {
        names_.reserve(findings.size());
        for (const Finding& finding : findings) {
            names_.push_back(finding.name);
        }
    }

    bool contains(std::string_view name) const {
        return !name.empty() && std::ranges::find(names_, name) != names_.end();
    }

    bool triggers(const FactorRule& rule) const {
        const bool named = std::ranges::any_of(
            rule.any_of, [this](std::string_view name) { return contains(name); });
        return named && !contains(rule.superseded_by);
    }

  private:
    std::vector<std::string_view> names_;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0) {
            text += '\n';
        }
        text += lines[index];
    }
    return text;
}

std::string concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

}  // namespace

LocalAIExpertSystem::LocalAIExpertSystem(Points score, Findings findings, std::string domain,
                                         bool is_in_osint, bool is_in_piracy)
    : score_(score),
      findings_(std::move(findings)),
      domain_(std::move(domain)),
      is_in_osint_(is_in_osint),
      is_in_piracy_(is_in_piracy) {}

std::string LocalAIExpertSystem::generate_report() const {
    const std::string separator(kSeparatorWidth, '=');
    std::vector<std::string> lines{
        concat({kRobot, " **[Tavrion AI - Verdetto Critico su ", domain_, "]**"}), separator};

    if (score_ == kPerfectScore && !is_in_osint_ && !is_in_piracy_) {
        lines.emplace_back(kCleanVerdict);
        lines.emplace_back(kCleanCaution);
        return joined(lines);
    }

    if (is_in_osint_) {
        lines.push_back(concat({kFire, kGeneralAlarm}));
        lines.push_back(concat({kGeneralAdvice, "\n"}));
    }
    if (is_in_piracy_) {
        lines.push_back(concat({kPirateFlag, kPiracyAlarm, "\n"}));
    }

    const std::string score = format_points(score_);
    if (score_ < kCriticalBelow) {
        lines.push_back(concat({"Lo score vettoriale è sceso in zona critica (", score,
                                "/100). L'infrastruttura palesa tecniche di evasione o costrutti "
                                "tipici del malware/phishing."}));
    } else if (score_ < kAmbiguousBelow) {
        lines.push_back(concat({"Lo score vettoriale (", score,
                                "/100) segnala un'area di ambiguità (Rischi Tecnici Sospetti). "
                                "Richiesta attenzione del reparto IT."}));
    }

    lines.push_back(concat({"\n", kFactorHeader}));
    const FindingNames names(findings_);
    for (const FactorRule& rule : kFactorRules) {
        if (names.triggers(rule)) {
            lines.push_back(concat({"- ", rule.emoji, " ", rule.text}));
        }
    }

    lines.push_back(separator);
    const bool isolate = score_ <= kIsolateAtOrBelow || is_in_osint_ || is_in_piracy_;
    lines.push_back(concat({kConclusionPrefix, isolate ? "ISOLARE" : "MONITORARE"}));
    return joined(lines);
}

}  // namespace tavrion::scanner
