/*
 * Supplies the words that the editor marks as keywords, one UTF-16 text for each language or CSS
 * word group. Adjacent literals are joined by the compiler without a separator, so each line but
 * the last of a list has to end in a space: without it "const " and "const_cast" would become the
 * single word constconst_cast. A text of this shape suits StoreKeywords of ScintillaConfigBuilder,
 * which is declared to split it into words and send it. The arrays are inline, so the header can
 * be included in several source files and they still share one object for each list.
 */
#pragma once

// The keyword lists of the language kinds, words separated by spaces.

inline constexpr char16_t CppWords[] =
    u"and and_eq asm assert auto bitand bitor bool break case catch char class compl const "
    u"const_cast continue default delete do double dynamic_cast else enum explicit export extern "
    u"false float for friend goto if inline int long mutable namespace new not not_eq operator "
    u"or or_eq private protected public register reinterpret_cast return short signed sizeof "
    u"static static_cast struct switch template this throw true try typedef typeid typename "
    u"union unsigned using virtual void volatile wchar_t while xor xor_eq";

// Besides the words of current scripts this holds type names and modifiers such as int, byte,
// synchronized and transient, which older editions of the language reserved. The word undefined is
// not reserved in JavaScript but a predefined name; it is listed so that it stands out like null.
// The literals true, false and null are here as well as in JsonWords, so a change to how they are
// treated concerns both lists.
inline constexpr char16_t JsWords[] =
    u"abstract boolean break byte case catch char class const continue default delete do double "
    u"else export extends false final finally float for function goto if implements in "
    u"instanceof int long native new null package private protected public return short static "
    u"super switch synchronized this throw throws transient true try typeof undefined var void "
    u"while with";

// These are the only bare words that JSON allows; other names appear in it as quoted strings. They
// have to stay in lower case, because JSON does not accept True or NULL. A separate list keeps
// script words such as var or function from being marked in a JSON text.
inline constexpr char16_t JsonWords[] = u"true false null";

// A hyphen is part of a property name, and only a space ends it, so border, border-bottom and
// border-bottom-color are three separate entries. A shorthand does not cover its longer forms:
// each has to be listed to be recognised. The words are in alphabetical order, with a shorthand
// ahead of the names that extend it, which makes a missing or doubled entry easy to spot.
inline constexpr char16_t CssProperties[] =
    u"azimuth background background-attachment background-color background-image "
    u"background-position background-repeat border border-bottom border-bottom-color "
    u"border-bottom-style border-bottom-width border-collapse border-color border-left "
    u"border-left-color border-left-style border-left-width border-right border-right-color "
    u"border-right-style border-right-width border-spacing border-style border-top "
    u"border-top-color border-top-style border-top-width border-width bottom caption-side clear "
    u"clip color content counter-increment counter-reset cue cue-after cue-before cursor "
    u"direction display elevation empty-cells float font font-family font-size font-style "
    u"font-variant font-weight height left letter-spacing line-height list-style "
    u"list-style-image list-style-position list-style-type margin margin-bottom margin-left "
    u"margin-right margin-top max-height max-width min-height min-width orphans outline "
    u"outline-color outline-style outline-width overflow padding padding-bottom padding-left "
    u"padding-right padding-top page-break-after page-break-before page-break-inside pause "
    u"pause-after pause-before pitch pitch-range play-during position quotes richness right "
    u"speak speak-header speak-numeral speak-punctuation speech-rate stress table-layout "
    u"text-align text-decoration text-indent text-transform top unicode-bidi vertical-align "
    u"visibility voice-family volume white-space widows width word-spacing z-index";

// The names stand without their colon, so the rule a:hover is matched by the entry hover. The list
// also takes in the pseudo-elements after, before, first-letter and first-line, which CSS 2 writes
// with the same single colon. The entry lang has no parentheses, although a style sheet writes it
// with an argument, as in :lang(en).
inline constexpr char16_t CssPseudoClasses[] =
    u"active after before first-child first-letter first-line focus hover lang link visited";

// Element names that can open a selector, all in lower case. Some words also occur in the other
// CSS lists: font is a property too, and link is a pseudo-class too. The three groups therefore
// have to stay separate texts, because in one merged list the role of such a word could no longer
// be told.
inline constexpr char16_t CssTags[] =
    u"a abbr acronym address applet area b base basefont bdo big blockquote body br button "
    u"caption center cite code col colgroup dd del dfn dir div dl dt em fieldset font form frame "
    u"frameset h1 h2 h3 h4 h5 h6 head hr html i iframe img input ins isindex kbd label legend li "
    u"link map menu meta noframes noscript object ol optgroup option p param pre q s samp script "
    u"select small span strike strong style sub sup table tbody td textarea tfoot th thead title "
    u"tr tt u ul var";

// Contains every word of CssProperties and adds the newer ones, so it can take the place of that
// list and need not be joined to it. A property added there has to be added here as well. Lines
// end in two spaces, so the joined text has a double space between animation-direction and
// animation-duration; code that splits at each space has to drop the empty word this gives. The
// order is only roughly alphabetical, with border-radius after border-style and padding after
// padding-left, so a binary search over the words would miss some.
inline constexpr char16_t Css3Properties[] =
    u"alignment-adjust alignment-baseline animation animation-delay animation-direction  "
    u"animation-duration animation-iteration-count animation-name animation-play-state  "
    u"animation-timing-function appearance azimuth backface-visibility background  "
    u"background-attachment background-break background-clip background-color background-image  "
    u"background-origin background-position background-repeat background-size baseline-shift  "
    u"bleed bookmark-label bookmark-level bookmark-state bookmark-target border border-break  "
    u"border-collapse border-color border-image border-image-outset border-image-repeat  "
    u"border-image-slice border-image-source border-image-width border-spacing border-style  "
    u"border-radius border-bottom-left-radius border-bottom-right-radius border-top-left-radius  "
    u"border-top-right-radius border-top border-right border-bottom border-left border-top-color  "
    u"border-right-color border-bottom-color border-left-color border-top-style  "
    u"border-right-style border-bottom-style border-left-style border-top-width  "
    u"border-right-width border-bottom-width border-left-width border-width bottom  "
    u"box-decoration-break box-shadow box-sizing caption-side clear clip color color-profile  "
    u"column-count column-fill column-gap column-rule-color column-rule-style column-rule-width  "
    u"column-rule column-span column-width columns content counter-increment counter-reset crop  "
    u"cue-after cue-before cue cursor direction display dominant-baseline  "
    u"drop-initial-after-adjust drop-initial-after-align drop-initial-before-adjust  "
    u"drop-initial-before-align drop-initial-size drop-initial-value elevation empty-cells fit  "
    u"fit-position float flex-align flex-direction flex-order flex-pack float-offset font-effect  "
    u"font-emphasize font-family font-feature-settings font-kerning font-language-override  "
    u"font-size font-size-adjust font-smooth font-stretch font-style font-synthesis font-variant  "
    u"font-variant-alternates font-variant-caps font-variant-east-asian font-variant-ligatures  "
    u"font-variant-numeric font-weight font grid-columns grid-rows hanging-punctuation height  "
    u"hyphenate-after hyphenate-before hyphenate-character hyphenate-limit-chars  "
    u"hyphenate-limit-last hyphenate-limit-lines hyphenate-limit-zone hyphenate-lines  "
    u"hyphenate-resource hyphens icon image-orientation image-resolution inline-box-align left  "
    u"letter-spacing line-break line-height line-stacking line-stacking-ruby line-stacking-shift  "
    u"line-stacking-strategy list-style-image list-style-position list-style-type list-style  "
    u"margin-right margin-left margin-top margin-bottom margin marks marquee-direction  "
    u"marquee-loop marquee-play-count marquee-speed marquee-style max-height max-width  "
    u"min-height min-width move-to nav-down nav-index nav-left nav-right nav-up object-fit  "
    u"object-position opacity orphans outline-color outline-offset outline-style outline-width  "
    u"outline overflow overflow-style overflow-x overflow-y overflow-wrap page page-policy  "
    u"padding-top padding-right padding-bottom padding-left padding page-break-after  "
    u"page-break-before page-break-inside pause-after pause-before pause perspective  "
    u"perspective-origin pitch pitch-range play-during position presentation-level  "
    u"punctuation-trim quotes rendering-intent resize rest rest-after rest-before richness right  "
    u"rotation rotation-point ruby-align ruby-overhang ruby-position ruby-span size speak-header  "
    u"speak-numeral speak-punctuation speak speak-as speech-rate stress string-set tab-size  "
    u"table-layout target target-name target-new target-position text-align text-align-last  "
    u"text-combine-horizontal text-combine-mode text-decoration text-decoration-color  "
    u"text-decoration-line text-decoration-skip text-decoration-style text-emphasis  "
    u"text-emphasis-color text-emphasis-position text-emphasis-skip text-emphasis-style  "
    u"text-height text-indent text-justify text-orientation text-outline text-overflow  "
    u"text-shadow text-space-collapse text-spacing text-transform text-underline-position  "
    u"text-wrap top transform transform-origin transform-style transition transition-delay  "
    u"transition-duration transition-property transition-timing-function unicode-bidi  "
    u"vertical-align vertical-position visibility voice-balance voice-duration voice-family  "
    u"voice-pitch voice-range voice-rate voice-stress voice-volume volume white-space widows  "
    u"width word-break word-spacing word-wrap writing-mode z-index";

// Repeats the whole of CssPseudoClasses and adds states of form fields, such as checked and
// invalid, and positions among siblings. Names that take an argument are listed without it:
// li:nth-child(2) is matched by nth-child, and not stands for :not(...). The word target is also
// an entry of Css3Properties, so its meaning depends on which list it is looked up in.
inline constexpr char16_t Css3PseudoClasses[] =
    u"active after before checked disabled empty enabled first-child first-letter first-line "
    u"first-of-type focus hover in-range indeterminate invalid lang last-child last-of-type link "
    u"not nth-child nth-last-child nth-of-type only-child only-of-type optional out-of-range "
    u"read-only read-write repeat-index repeat-item required root selection target valid value "
    u"visited";

// Holds every element of CssTags, obsolete ones such as center and frameset included, and adds
// those of HTML 5, such as article, canvas and video. Old pages therefore keep their marking when
// this list is used in place of the other. An element added to CssTags has to be added here too.
inline constexpr char16_t Css3Tags[] =
    u"a abbr acronym address applet area article aside audio b base basefont bdi bdo big "
    u"blockquote body br button canvas caption center cite code col colgroup command datalist dd "
    u"del details dfn dir div dl dt em embed fieldset figcaption figure font form footer frame "
    u"frameset h1 h2 h3 h4 h5 h6 head header hgroup hr html i iframe img input ins isindex kbd "
    u"keygen label legend li link map mark menu meta meter nav noframes noscript object ol "
    u"optgroup option p param pre progress q rp rt ruby s samp script section select small "
    u"source span strike strong style sub sup table tbody td textarea tfoot th thead time title "
    u"tr track tt u ul var video wbr";

// Because a space separates entries, a phrase of the language is listed by its parts: "order by"
// is matched through order and by, and "instance of" through instance and of. A hyphenated name
// such as processing-instruction stays one word. Next to the clause words the list has the axes,
// such as ancestor and following-sibling, and the operators written as words, such as eq, idiv and
// union. XQuery distinguishes case, so the entries have to stay in lower case.
inline constexpr char16_t XQueryKeywords[] =
    u"ancestor ancestor-or-self and as ascending at attribute base-uri boundary-space by case "
    u"cast castable child collation comment construction copy-namespaces declare default "
    u"descendant descendant-or-self descending div document document-node element else empty "
    u"empty-sequence encoding eq every except external following following-sibling for function "
    u"ge greatest gt idiv if import in inherit instance intersect is item lax le least let lt "
    u"mod module namespace ne node no-inherit no-preserve of option or order ordered ordering "
    u"parent preceding preceding-sibling preserve processing-instruction return satisfies schema "
    u"schema-attribute schema-element self some stable strict strip text then to treat "
    u"typeswitch union unordered validate variable version where xquery";

// The built-in functions by local name, without a prefix: count is listed, not fn:count. Capitals
// inside names such as current-dateTime and resolve-QName belong to them, since XQuery
// distinguishes case, so the list must not be turned to lower case. The entries true, false and
// not are here and not among the keywords because XQuery writes them as calls, as in true(). The
// words base-uri, empty and unordered are in both XQuery lists, so a lookup that tries one list
// first settles how they are marked.
inline constexpr char16_t XQueryFunctions[] =
    u"abs adjust-date-to-timezone adjust-dateTime-to-timezone adjust-time-to-timezone avg "
    u"base-uri boolean ceiling codepoint-equal codepoints-to-string collection compare concat "
    u"contains count current-date current-dateTime current-time data dateTime day-from-date "
    u"day-from-dateTime days-from-duration deep-equal default-collation distinct-values doc "
    u"doc-available document-uri empty encode-for-uri ends-with error escape-html-uri "
    u"exactly-one exists false floor hours-from-dateTime hours-from-duration hours-from-time id "
    u"idref implicit-timezone in-scope-prefixes index-of insert-before iri-to-uri lang last "
    u"local-name local-name-from-QName lower-case matches max min minutes-from-dateTime "
    u"minutes-from-duration minutes-from-time month-from-date month-from-dateTime "
    u"months-from-duration name namespace-uri namespace-uri-for-prefix namespace-uri-from-QName "
    u"nilled node-name normalize-space normalize-unicode not number one-or-more position "
    u"prefix-from-QName QName remove replace resolve-QName resolve-uri reverse root round "
    u"round-half-to-even seconds-from-dateTime seconds-from-duration seconds-from-time "
    u"starts-with static-base-uri string string-join string-length string-to-codepoints "
    u"subsequence substring substring-after substring-before sum timezone-from-date "
    u"timezone-from-dateTime timezone-from-time tokenize trace translate true unordered "
    u"upper-case year-from-date year-from-dateTime years-from-duration zero-or-one";
