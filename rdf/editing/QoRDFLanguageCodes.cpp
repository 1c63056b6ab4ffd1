/*
 * Fills a caller's set with language codes for a chooser, either from the fixed table alone or
 * from the table together with the languages found on the literals of a document. The second way
 * starts with the first, so its result holds the whole table whatever the document contains. Both
 * empty the set before filling it and return its final size, and both take a null set as a request
 * for nothing and return 0. The table itself is constant, so the functions share no changing
 * state.
 */
#include "rdf/context/QoRDFDocumentContext.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "rdf/model/QoRDFRepository.h"

namespace
{

// The ISO 639 codes the language choosers offer, in sorted order.
const char16_t* const LanguageCodes[] = {
    u"aa",  u"ab",  u"af",  u"am",  u"ar",  u"as",  u"ay",  u"az",  u"ba",  u"be",  u"bg",  u"bh",  u"bi",
    u"bn",  u"bo",  u"ca",  u"co",  u"cs",  u"cy",  u"da",  u"de",  u"dz",  u"el",  u"en",  u"eo",  u"es",
    u"et",  u"eu",  u"fa",  u"fi",  u"fj",  u"fo",  u"fr",  u"fy",  u"ga",  u"gl",  u"gn",  u"gu",  u"ha",
    u"he",  u"hi",  u"hr",  u"hu",  u"hy",  u"ia",  u"id",  u"ik",  u"is",  u"it",  u"iu",  u"ja",  u"jv",
    u"jw",  u"ka",  u"kk",  u"kl",  u"km",  u"kn",  u"ko",  u"ks",  u"ku",  u"ky",  u"la",  u"ln",  u"lo",
    u"lt",  u"lv",  u"mg",  u"mi",  u"mk",  u"ml",  u"mn",  u"mo",  u"mr",  u"ms",  u"my",  u"na",  u"ne",
    u"nl",  u"no",  u"oc",  u"om",  u"or",  u"pa",  u"pl",  u"ps",  u"pt",  u"qu",  u"rm",  u"rn",  u"ro",
    u"ru",  u"rw",  u"sa",  u"sd",  u"sg",  u"sh",  u"si",  u"sk",  u"sl",  u"sm",  u"sn",  u"so",  u"sq",
    u"sr",  u"ss",  u"st",  u"su",  u"sv",  u"sw",  u"ta",  u"te",  u"tg",  u"th",  u"ti",  u"tk",  u"tl",
    u"tn",  u"to",  u"tr",  u"ts",  u"tt",  u"tw",  u"ug",  u"uk",  u"ur",  u"uz",  u"vi",  u"vo",  u"wo",
    u"xh",  u"yi",  u"yo",  u"za",  u"zh",  u"zu",  u"aar", u"abk", u"ace", u"ach", u"ada", u"afa", u"afh",
    u"afr", u"aka", u"akk", u"alb", u"ale", u"alg", u"amh", u"ang", u"apa", u"ara", u"arc", u"arm", u"arn",
    u"arp", u"art", u"arw", u"asm", u"ath", u"ava", u"ave", u"awa", u"aym", u"aze", u"bad", u"bai", u"bak",
    u"bal", u"bam", u"ban", u"baq", u"bas", u"bat", u"bej", u"bel", u"bem", u"ben", u"ber", u"bho", u"bih",
    u"bik", u"bin", u"bis", u"bla", u"bnt", u"bod", u"bra", u"bre", u"bua", u"bug", u"bul", u"bur", u"cad",
    u"cai", u"car", u"cat", u"cau", u"ceb", u"cel", u"ces", u"cha", u"chb", u"che", u"chg", u"chi", u"chm",
    u"chn", u"cho", u"chr", u"chu", u"chv", u"chy", u"cop", u"cor", u"cos", u"cpe", u"cpf", u"cpp", u"cre",
    u"crp", u"cus", u"cym", u"cze", u"dak", u"dan", u"del", u"deu", u"din", u"div", u"doi", u"dra", u"dua",
    u"dum", u"dut", u"dyu", u"dzo", u"efi", u"egy", u"eka", u"ell", u"elx", u"eng", u"enm", u"epo", u"esk",
    u"esl", u"est", u"eus", u"ewe", u"ewo", u"fan", u"fao", u"fas", u"fat", u"fij", u"fin", u"fiu", u"fon",
    u"fra", u"fre", u"frm", u"fro", u"fry", u"ful", u"gaa", u"gae", u"gai", u"gay", u"gdh", u"gem", u"geo",
    u"ger", u"gez", u"gil", u"glg", u"gmh", u"goh", u"gon", u"got", u"grb", u"grc", u"gre", u"grn", u"guj",
    u"hai", u"hau", u"haw", u"heb", u"her", u"hil", u"him", u"hin", u"hmo", u"hun", u"hup", u"hye", u"iba",
    u"ibo", u"ice", u"ijo", u"iku", u"ilo", u"ina", u"inc", u"ind", u"ine", u"ipk", u"ira", u"iri", u"iro",
    u"isl", u"ita", u"jav", u"jaw", u"jpn", u"jpr", u"jrb", u"kaa", u"kab", u"kac", u"kal", u"kam", u"kan",
    u"kar", u"kas", u"kat", u"kau", u"kaw", u"kaz", u"kha", u"khi", u"khm", u"kho", u"kik", u"kin", u"kir",
    u"kok", u"kom", u"kon", u"kor", u"kpe", u"kro", u"kru", u"kua", u"kum", u"kur", u"kus", u"kut", u"lad",
    u"lah", u"lam", u"lao", u"lat", u"lav", u"lez", u"lin", u"lit", u"lol", u"loz", u"ltz", u"lub", u"lug",
    u"lui", u"lun", u"luo", u"mac", u"mad", u"mag", u"mah", u"mai", u"mak", u"mal", u"man", u"mao", u"map",
    u"mar", u"mas", u"max", u"may", u"men", u"mga", u"mic", u"min", u"mis", u"mkh", u"mlg", u"mlt", u"mni",
    u"mno", u"moh", u"mol", u"mon", u"mos", u"mri", u"msa", u"mul", u"mun", u"mus", u"mwr", u"mya", u"myn",
    u"nah", u"nai", u"nau", u"nav", u"nbl", u"nde", u"ndo", u"nep", u"new", u"nic", u"niu", u"nla", u"nno",
    u"non", u"nor", u"nso", u"nub", u"nya", u"nym", u"nyn", u"nyo", u"nzi", u"oci", u"oji", u"ori", u"orm",
    u"osa", u"oss", u"ota", u"oto", u"paa", u"pag", u"pal", u"pam", u"pan", u"pap", u"pau", u"peo", u"per",
    u"phn", u"pli", u"pol", u"pon", u"por", u"pra", u"pro", u"pus", u"que", u"raj", u"rar", u"roa", u"roh",
    u"rom", u"ron", u"rum", u"run", u"rus", u"sad", u"sag", u"sah", u"sai", u"sal", u"sam", u"san", u"sco",
    u"scr", u"sel", u"sem", u"sga", u"shn", u"sid", u"sin", u"sio", u"sit", u"sla", u"slk", u"slo", u"slv",
    u"smi", u"smo", u"sna", u"snd", u"sog", u"som", u"son", u"sot", u"spa", u"sqi", u"srd", u"srr", u"ssa",
    u"ssw", u"suk", u"sun", u"sus", u"sux", u"sve", u"swa", u"swe", u"syr", u"tah", u"tam", u"tat", u"tel",
    u"tem", u"ter", u"tgk", u"tgl", u"tha", u"tib", u"tig", u"tir", u"tiv", u"tli", u"tmh", u"tog", u"ton",
    u"tru", u"tsi", u"tsn", u"tso", u"tuk", u"tum", u"tur", u"tut", u"twi", u"tyv", u"uga", u"uig", u"ukr",
    u"umb", u"und", u"urd", u"uzb", u"vai", u"ven", u"vie", u"vol", u"vot", u"wak", u"wal", u"war", u"was",
    u"wel", u"wen", u"wol", u"xho", u"yao", u"yap", u"yid", u"yor", u"zap", u"zen", u"zha", u"zho", u"zul",
    u"zun",
};

} // namespace

// Replaces the content of the set by the table and returns the number of entries. Since the count
// is read from the set and not from the table, a code listed twice would count once.
int64_t FillLanguageCodeSet(QoRDFLanguageCodeSet* set)
{
    if (!set)
        return 0;
    set->clear();
    // The end position is only a hint that saves a search when a code sorts behind those already
    // inserted. A code added to the table out of order still lands in its right place, just more
    // slowly.
    for (const char16_t* code : LanguageCodes)
        set->insert(set->end(), QoSymbol(code));
    return static_cast<int64_t>(set->size());
}

// Collects the table plus each language used by a literal object in the context's repository. The
// set does the merging: a literal tagged "en" adds nothing, as the table has that code, while a
// tag that the table lacks, such as "en-GB", becomes an entry of its own.
int64_t CollectLanguageTags(const QoRDFDocumentContext& context, QoRDFLanguageCodeSet* set)
{
    if (!set)
        return 0;
    // This has to come before the walk over the statements, because it clears the set and would
    // drop the languages collected from the document.
    FillLanguageCodeSet(set);
    // A context without a repository is no failure: the set then holds the table alone, and the
    // size returned is that of the plain table.
    if (QoRDFRepository* repository = context.GetRepository())
    {
        for (const QoRDFStatement& statement : repository->GetPredicateIndex())
        {
            // Only a literal can carry a language, so statements with a resource object or with no
            // object yet are passed over before the object is read as a literal.
            if (statement.GetObjectKind() != QoRDFStatement::OBJECT_LITERAL)
                continue;
            const QoSymbol language = QoRDFLiteral::Of(statement.GetObject()).GetLanguage();
            // A literal without a tag gives the empty entry, which sorts first.
            set->insert(language);
        }
    }
    // The size counts the empty entry too, so one or more untagged literals raise it by one in
    // all.
    return static_cast<int64_t>(set->size());
}
