// The RTF control-word table: every word the RTF reader knows, with its kind, action and default.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lumvex {

// What a control word is; the meaning of its ActionID depends on it.
enum TQzRTFTagAction : std::uint8_t {
    rtaSymbol = 1,         // emits the character ActionID
    rtaDestination = 2,    // enters destination ActionID
    rtaAction = 3,         // performs action ActionID
    rtaSectionAction = 4,  // performs action ActionID on the current section's page
};

// Which handler of the reader takes a word: one handler per group.
enum class TRtfGroup : std::uint8_t {
    Symbol,       // a character (rtaSymbol)
    Destination,  // starts a destination (rtaDestination)
    Colour,       // colour table entries
    Font,         // font table entries and the font of the text
    Char,         // character formatting
    Text,         // special characters and objects in the text
    Par,          // paragraph formatting and paragraph ends
    Border,       // border sides and lines of paragraphs, cells and rows
    Table,        // row definitions, cells and rows
    Picture,      // picture properties
    Page,         // page size and margins of the document or section
    Section,      // sections, columns, page numbers and page breaks
    Shape,        // shapes and their positions
    Style,        // style sheet entries
    List,         // lists, overrides and old-style numbering
    Document,     // code pages, Unicode, default font and document words
    Frame,        // positioned frames (read, not kept)
    Object,       // OLE objects (read, not kept)
    Drawing,      // old drawing objects (read, not kept)
};

// Destinations: what a group that starts with the word feeds (the numbers are the table's).
enum class TRtfDest : std::int16_t {
    skip = 2,  // printim, rxe, tc, buptim, creatim, private1, ...
    pict = 3,  // pict
    nonshppict = 4,  // nonshppict
    zorvane = 5,  // zorvane
    shppict = 6,  // shppict
    picprop = 7,  // picprop
    blipuid = 8,  // blipuid
    field = 9,  // field, formfield
    fldinst = 11,  // fldinst, qzfldinst
    qzfldparam = 12,  // qzfldparam
    qzparname = 13,  // qzparname
    qztable = 14,  // qztable
    qzcellname = 15,  // qzcellname
    qzcellcom = 16,  // qzcellcom
    fldrslt = 17,  // fldrslt
    fonttbl = 18,  // fonttbl
    colortbl = 19,  // colortbl
    nesttableprops = 20,  // nesttableprops
    infoItem = 21,  // title, subject, author, keywords, operator, doccomm, ...
    info = 22,  // info, userprops
    propname = 23,  // propname
    qzbininfo = 24,  // qzbininfo
    qzbinname = 25,  // qzbinname
    qzbindata = 26,  // qzbindata
    footnote = 27,  // footnote
    bkmkstart = 30,  // bkmkstart
    bkmkend = 31,  // bkmkend
    header = 32,  // header, headerf, headerl, headerr, qzheader
    footer = 33,  // footer, footerf, footerl, footerr, qzfooter
    qzelementname = 34,  // qzelementname
    stylesheet = 35,  // stylesheet
    listtable = 37,  // listtable
    list = 38,  // list
    listname = 39,  // listname
    listlevel = 40,  // listlevel
    listoverridetable = 41,  // listoverridetable
    listoverride = 42,  // listoverride
    leveltext = 43,  // leveltext
    liststylename = 44,  // liststylename
    levelnumbers = 45,  // levelnumbers
    listtext = 46,  // listtext
    pn = 47,  // pn
    pntxta = 48,  // pntxta
    pntxtb = 49,  // pntxtb
    pntext = 50,  // pntext
    qzmergepar = 52,  // qzmergepar
    qzbackbmp = 54,  // qzbackbmp
    objdata = 55,  // objdata
    objclass = 56,  // objclass
    objname = 57,  // objname
    objtime = 58,  // objtime
    shpinst = 60,  // shpinst
    shprslt = 61,  // shprslt
    shptxt = 62,  // shptxt
    sn = 63,  // sn
    sv = 64,  // sv
    sp = 65,  // sp
    drawObject = 66,  // do
    qzfldfrm = 67,  // qzfldfrm
    generator = 70,  // generator
    ffname = 71,  // ffname
    ffdeftext = 72,  // ffdeftext
    ffformat = 73,  // ffformat
    nonesttables = 74,  // nonesttables
    qzpicname = 75,  // qzpicname
    qzpicsource = 76,  // qzpicsource
    qzmergevar = 77,  // qzmergevar
    qzextradata = 78,  // qzextradata
    qzobjdata = 79,  // qzobjdata
    qzparpic = 80,  // qzparpic
    pnseclvl = 533,  // pnseclvl
};

// Actions of control words (the numbers are the table's; section words share the page words' numbers).
enum class TRtfAct : std::int16_t {
    bin = 1,  // bin
    red = 2,  // red
    green = 3,  // green
    blue = 4,  // blue
    plain = 5,  // plain
    b = 6,  // b
    i = 7,  // i
    ul = 8,  // ul, ulnone
    underlineMode = 9,  // uld, uldash, uldashd, uldashdd, uldb, ulhwave, ...
    ulc = 10,  // ulc
    f = 11,  // f
    fcharset = 12,  // fcharset
    fs = 13,  // fs
    cf = 14,  // cf
    cb = 15,  // cb, highlight
    shad = 16,  // shad
    qzprot = 17,  // qzprot
    v = 18,  // v
    nosupersub = 19,  // nosupersub
    super = 20,  // super
    sub = 21,  // sub
    up = 22,  // up
    dn = 23,  // dn
    strike = 24,  // strike
    striked = 25,  // striked
    pard = 26,  // pard
    li = 27,  // li, lin
    ri = 28,  // ri, rin
    fi = 29,  // fi, fin
    alignment = 30,  // qc, ql, qr, qj
    vertAlign = 31,  // vertalt, vertalc, vertalb, vertalj, clvertalt, clvertalc, ...
    sb = 32,  // sb
    sl = 33,  // sl
    slmult = 34,  // slmult
    sa = 35,  // sa
    keep = 36,  // keep
    keepn = 37,  // keepn, qzkeepn
    parProtection = 38,  // qzparprot, qzmergestart, qzmergeend
    tabKind = 39,  // tqr, tqc, tqdec
    tabLeader = 40,  // tldot, tlmdot, tlhyph, tlul, tlth, tleq, ...
    tbxcolor = 41,  // tbxcolor
    tx = 42,  // tx
    tb = 43,  // tb
    specialChar = 44,  // endash, emdash, bullet
    chftn = 45,  // chftn
    shading = 46,  // shading
    cbpat = 47,  // cbpat
    cfpat = 48,  // cfpat
    parPattern = 49,  // bgbnil, bgbdiag, bgcross, bgdcross, bgdkbdiag, bgdkcross, ...
    clshdng = 50,  // clshdng
    clcbpat = 51,  // clcbpat
    clcfpat = 52,  // clcfpat
    cellPattern = 53,  // clshdnil, clbgbdiag, clbgcross, clbgdcross, clbgdkbdiag, clbgdkcross, ...
    clshdngraw = 54,  // clshdngraw
    clcbpatraw = 55,  // clcbpatraw
    clcfpatraw = 56,  // clcfpatraw
    rawCellPattern = 57,  // clshdrawnil, rawclbgbdiag, rawclbgcross, rawclbgdcross, rawclbgdkbdiag, rawclbgdkcross, ...
    box = 58,  // box
    parBorderSide = 59,  // brdrl, brdrt, brdrr, brdrb, brdrbar
    rowBorderSide = 60,  // trbrdrl, trbrdrt, trbrdrr, trbrdrb, trbrdrv, trbrdrh
    cellBorderSide = 61,  // clbrdrl, clbrdrt, clbrdrr, clbrdrb, cldglu, cldgll
    styleBorderSide = 62,  // tsbrdrl, tsbrdrt, tsbrdrr, tsbrdrb, tsbrdrv, tsbrdrh, ...
    borderType = 63,  // brdrs, brdrtbl, brdnil, brdrnone, brdrth, brdrsh, ...
    brdrw = 64,  // brdrw
    brdrcf = 65,  // brdrcf
    brsp = 66,  // brsp
    qzcellfrm = 67,  // qzcellfrm
    qzmaxpar = 69,  // qzmaxpar
    parNoWrap = 70,  // qzparnowwrap, nowwrap
    qzformatted = 71,  // qzformatted
    qzparid = 73,  // qzparid
    qzparhide = 74,  // qzparhide
    qzreadonly = 75,  // qzreadonly
    qzparflg = 76,  // qzparflg
    tblstart = 198,  // tblstart
    tblend = 199,  // tblend
    row = 200,  // row
    cell = 201,  // cell
    intbl = 202,  // intbl
    nestrow = 203,  // nestrow
    nestcell = 204,  // nestcell
    itap = 205,  // itap
    trowd = 206,  // trowd
    tcelld = 207,  // tcelld
    irow = 208,  // irow
    irowband = 209,  // irowband
    lastrow = 210,  // lastrow
    trleft = 211,  // trleft
    cellx = 212,  // cellx
    clmgf = 213,  // clmgf
    clmrg = 214,  // clmrg
    clvmgf = 215,  // clvmgf
    clvmrg = 216,  // clvmrg
    trftswidth = 217,  // trftswidth
    trwwidth = 218,  // trwwidth
    trgaph = 219,  // trgaph
    tableLook = 220,  // tbllkborder, tbllkshading, tbllkfont, tbllkcolor, tbllkbestfit, tbllkhdrrows, ...
    trautofit = 221,  // trautofit
    rowFlag = 222,  // trhdr, trhidden, trfooter, trkeep, trkeepfollow, taprtl, ...
    rowAlign = 223,  // trql, trqc, trqr
    trrh = 224,  // trrh
    trpaddl = 225,  // trpaddl
    trpaddt = 226,  // trpaddt
    trpaddr = 227,  // trpaddr
    trpaddb = 228,  // trpaddb
    trpaddfl = 229,  // trpaddfl
    trpaddft = 230,  // trpaddft
    trpaddfr = 231,  // trpaddfr
    trpaddfb = 232,  // trpaddfb
    trspdl = 233,  // trspdl
    trspdt = 234,  // trspdt
    trspdr = 235,  // trspdr
    trspdb = 236,  // trspdb
    trspdfl = 237,  // trspdfl
    trspdft = 238,  // trspdft
    trspdfr = 239,  // trspdfr
    trspdfb = 240,  // trspdfb
    clpadl = 241,  // clpadl
    clpadt = 242,  // clpadt
    clpadr = 243,  // clpadr
    clpadb = 244,  // clpadb
    clpadfl = 245,  // clpadfl
    clpadft = 246,  // clpadft
    clpadfr = 247,  // clpadfr
    clpadfb = 248,  // clpadfb
    clwwidth = 250,  // clwwidth
    clftswidth = 251,  // clftswidth
    pictureType = 252,  // emfblip, bmpblip, wbmpfile, pngblip, jpegblip, macpict
    pmmetafile = 253,  // pmmetafile
    wmetafile = 254,  // wmetafile
    picbmp = 255,  // picbmp
    dibitmap = 256,  // dibitmap
    wbitmap = 257,  // wbitmap
    picbpp = 258,  // wbmbitspixel, picbpp
    wbmplanes = 259,  // wbmplanes
    wbmwidthbytes = 260,  // wbmwidthbytes
    picw = 261,  // picw
    pich = 262,  // pich
    picwgoal = 263,  // picwgoal, qzobjw
    pichgoal = 264,  // pichgoal, qzobjh
    picscalex = 265,  // picscalex
    picscaley = 266,  // picscaley
    picscaled = 267,  // picscaled
    defshp = 268,  // defshp
    piccropl = 269,  // piccropl
    piccropr = 270,  // piccropr
    piccropt = 271,  // piccropt
    piccropb = 272,  // piccropb
    bliptag = 273,  // bliptag, qzobjtag
    blipupi = 274,  // blipupi
    anchor = 275,  // ppar, ppag
    relx = 276,  // relx
    rely = 277,  // rely
    picwrap = 278,  // picwrap
    qzomode = 279,  // qzomode
    qzoframe = 280,  // qzoframe
    qzfopen = 281,  // qzfopen
    qzfclose = 282,  // qzfclose
    qziparam = 283,  // qziparam
    shpleft = 284,  // shpleft
    shptop = 285,  // shptop
    shpright = 286,  // shpright
    shpbottom = 287,  // shpbottom
    shpfhdr = 288,  // shpfhdr
    shpbypage = 289,  // shpbypage
    shpbypara = 290,  // shpbypara
    shpwr = 291,  // shpwr
    shpwrk = 292,  // shpwrk
    shpfblwtxt = 293,  // shpfblwtxt
    shapeXAnchor = 294,  // shpbxpage, shpbxpara, shpbxcolumn
    pgnx = 295,  // pgnx
    pgny = 296,  // pgny
    pageNumbering = 297,  // pgndec, pgnucrm, pgnlcrm, pgnucltr, pgnlcltr, pgnrestart
    paperw = 298,  // paperw, pgwsxn
    paperh = 299,  // paperh, pghsxn
    margl = 300,  // margl, marglsxn
    margr = 301,  // margr, margrsxn
    margt = 302,  // margt, margtsxn
    margb = 303,  // margb, margbsxn
    facingp = 304,  // facingp
    landscape = 305,  // landscape, lndscpsxn
    deftab = 306,  // deftab
    qzspecialhf = 307,  // qzspecialhf
    headery = 308,  // margh, headery
    footery = 309,  // margf, footery
    qzprheadfoot = 310,  // qzprheadfoot
    titlepg = 311,  // titlepg
    margmirror = 312,  // margmirror, margmirsxn
    pageBorder = 313,  // pgbrdrhead, pgbrdrfoot, pgbrdrt, pgbrdrb, pgbrdrl, pgbrdrr
    brdrart = 314,  // brdrart
    pgnstart = 315,  // pgnstart
    pagebb = 316,  // pagebb
    pageBreak = 317,  // page, column
    par = 318,  // par
    section = 319,  // sect, sectd
    sectionBreak = 320,  // sbknone, sbkcol, sbkpage, sbkeven, sbkodd
    direction = 321,  // rtlpar, ltrpar
    qzshppos = 322,  // qzshppos
    sectionpg = 323,  // sectionpg
    qzresoutl = 324,  // qzresoutl
    qzrelx = 325,  // qzrelx
    qzignpar = 326,  // qzignpar
    qzpage = 327,  // qzpage
    qzframeparam = 328,  // qzframeparam
    qzmodeparam = 329,  // qzmodeparam
    qzshpflg = 330,  // qzshpflg
    posrelh = 331,  // posrelh
    posrelv = 332,  // posrelv
    shpbxignore = 333,  // shpbxignore
    shpbyignore = 334,  // shpbyignore
    widowControl = 335,  // widctlpar, nowidctlpar
    shprotation = 336,  // shprotation
    shp = 337,  // shp
    qzrender = 338,  // qzrender
    shpbxmargin = 339,  // shpbxmargin
    shpbymargin = 340,  // shpbymargin
    s = 500,  // s
    cs = 501,  // cs
    ds = 503,  // ds
    fn = 504,  // fn
    additive = 505,  // additive
    sbasedon = 506,  // sbasedon
    snext = 507,  // snext
    shidden = 508,  // shidden
    autoupd = 510,  // autoupd
    listid = 512,  // listid, levelid
    outlinelevel = 513,  // outlinelevel
    listtemplateid = 514,  // listtemplateid
    listsimple = 515,  // listsimple, listhybrid
    listrestarthdn = 516,  // listrestarthdn
    liststyleid = 517,  // liststyleid
    levelstartat = 518,  // levelstartat
    levelnfc = 519,  // levelnfc, levelnfcn
    leveljc = 520,  // leveljc, leveljcn
    levelold = 521,  // levelold
    levelprev = 522,  // levelprev
    levelprevspace = 523,  // levelprevspace
    levelindent = 524,  // levelindent
    levelspace = 525,  // levelspace
    levelfollow = 526,  // levelfollow
    levellegal = 527,  // levellegal
    levelnorestart = 528,  // levelnorestart
    levelpicture = 529,  // levelpicture
    listoverridecount = 530,  // listoverridecount
    ls = 531,  // ls
    ilvl = 532,  // ilvl
    pnLevel = 533,  // pnlvl, pnlvlbody
    pnMode = 534,  // pnlvlblt, pndec, pnucltr, pnlcltr, pnucrm, pnlcrm, ...
    pnindent = 535,  // pnindent
    pnf = 536,  // pnf
    pnfs = 537,  // pnfs
    pnFlags = 538,  // pnprev, pnhang
    pnstart = 539,  // pnstart
    pnlvlcont = 540,  // pnlvlcont
    proptype = 541,  // proptype
    codePage = 542,  // ansicpg, mac, pc, pca
    uc = 543,  // uc
    u = 544,  // u
    deff = 545,  // deff
    ffmaxlen = 546,  // ffmaxlen
    fldedit = 547,  // fldedit
    inspnt = 548,  // inspnt
    inaut = 549,  // inaut
    qzrtf = 553,  // qzrtf
    qzfnnr = 554,  // qzfnnr
    qznr = 557,  // qznr
    qzsnr = 558,  // qzsnr
    tblleft = 559,  // tblleft
    tblright = 560,  // tblright
    toc = 568,  // toc
    expndtw = 569,  // expndtw
    qzlevel = 570,  // qzlevel
    dateTimeObject = 571,  // chdate, chdpl, chdpa, chtime, chpgn
    optionalHyphen = 572,  // -
    outlineBreak = 573,  // qzoutlinebreak
    caps = 574,  // caps
    qzparsel = 575,  // qzparsel
    qzhzlino = 578,  // qzhzlino
    qzhzlinc = 579,  // qzhzlinc
    qzhzlinw = 580,  // qzhzlinw
    qzhzline = 581,  // qzhzline
    qzhzlinetw = 582,  // qzhzlinetw
    lower = 583,  // lower
    scaps = 584,  // scaps
    sdefault = 585,  // sdefault
    shpz = 587,  // shpz
    runType = 590,  // loch, hich, dbch
    af = 591,  // af
    absw = 1000,  // absw
    absh = 1001,  // absh
    frameVertAnchor = 1003,  // pvpara, pvmrg, pvpg, posyil, posyt, posyc, ...
    posx = 1004,  // posx, posnegx
    posy = 1005,  // posy, posnegy
    abslock = 1006,  // abslock
    nowrap = 1007,  // nowrap
    dxfrtext = 1008,  // dxfrtext
    dxfrtextx = 1009,  // dxfrtextx
    dxfrtexty = 1010,  // dxfrtexty
    frameTextFlow = 1012,  // frmtxlrtb, frmtxtbrl, frmtxbtlr, frmtxlrtbv, frmtxtbrlv
    cols = 1013,  // cols
    colsx = 1014,  // colsx
    colsy = 1015,  // colsy
    colsw = 1016,  // colsw
    colno = 1017,  // colno
    colsr = 1018,  // colsr
    linebetcol = 1019,  // linebetcol
    colflg = 1020,  // colflg
    object = 1021,  // object
    result = 1022,  // result
    objw = 1023,  // objw
    objh = 1024,  // objh
    objupdate = 1025,  // objupdate
    dpx = 1100,  // dpx
    dpy = 1101,  // dpy
    dpxsize = 1102,  // dpxsize
    dpysize = 1103,  // dpysize
    dpfillfgcr = 1104,  // dpfillfgcr
    dpfillfgcg = 1105,  // dpfillfgcg
    dpfillfgcb = 1106,  // dpfillfgcb
    dpfillbgcr = 1107,  // dpfillbgcr
    dpfillbgcg = 1108,  // dpfillbgcg
    dpfillbgcb = 1109,  // dpfillbgcb
    dpfillpat = 1110,  // dpfillpat
    dplinew = 1111,  // dplinew
    dplinecor = 1112,  // dplinecor
    dplinecog = 1113,  // dplinecog
    dplinecob = 1114,  // dplinecob
};

constexpr std::int32_t operator+(TRtfDest d) { return static_cast<std::int32_t>(d); }
constexpr std::int32_t operator+(TRtfAct a) { return static_cast<std::int32_t>(a); }

// One row of the table. Names are lower case (checked at compile time) and unique.
struct TQzRTFTagParams {
    std::string_view Name;         // the word without its backslash
    std::int32_t DefaultValue;     // the value when the word has no parameter
    bool UseDefaultValue;          // the default wins even over a given parameter
    std::int32_t ActionID;         // character, TRtfDest or TRtfAct, by TagAction
    TQzRTFTagAction TagAction;
    TRtfGroup Group;               // the handler that takes the word
    constexpr TRtfDest Dest() const { return static_cast<TRtfDest>(ActionID); }
    constexpr TRtfAct Act() const { return static_cast<TRtfAct>(ActionID); }
};

// Every row, in registration order (the order of the reader's vocabulary).
std::span<const TQzRTFTagParams> RTFTagTable();

// The row of a control word (exact, case-sensitive match of the lower-case name), or
// nullptr for an unknown word or an empty name. Looks only at rows with the same first
// byte and length; no allocation, safe from any thread.
const TQzRTFTagParams* FindRTFTag(std::string_view name);

// The value a word passes on: the default when the row says it always wins or when the
// word had no parameter, else the parameter.
constexpr std::int32_t RTFTagValue(const TQzRTFTagParams& tag, bool hasParam, std::int32_t param) {
    return (tag.UseDefaultValue || !hasParam) ? tag.DefaultValue : param;
}

}  // namespace lumvex
