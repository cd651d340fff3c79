-- ORV - CAIXA: the main database (Firebird 3, dialect 3, default character set UTF8).
-- Applied statement by statement on a fresh database; every statement commits on its own.
--
-- No foreign keys on purpose: receipts may name a revenue that is no longer registered (the entry
-- screen prints an empty short name then), and the registers delete cash desks, operators and
-- revenues without looking at the batches that used them.

-- Receipts. The column order is fixed: the program inserts without a column list.
CREATE TABLE caixa_lancamentos (
    cla_caixa        INTEGER NOT NULL,
    cla_operador     INTEGER NOT NULL,
    cla_data         DATE NOT NULL,
    cla_sequencia    INTEGER NOT NULL,
    cla_receita      INTEGER NOT NULL,
    cla_operacao     VARCHAR(2) NOT NULL,
    cla_movimento    CHAR(1) NOT NULL,
    cla_barra        VARCHAR(47),
    cla_moeda        CHAR(1),
    cla_data_vencto  DATE,
    cla_vr_barra     NUMERIC(18,4),
    cla_valor        NUMERIC(18,2) NOT NULL,
    cla_vr_corr      NUMERIC(18,2),
    cla_vr_multa     NUMERIC(18,2),
    cla_vr_juros     NUMERIC(18,2),
    cla_vr_desc      NUMERIC(18,2),
    cla_vr_extra1    NUMERIC(18,4),
    cla_vr_extra2    NUMERIC(18,4),
    cla_vr_extra3    NUMERIC(18,4),
    cla_vr_total     NUMERIC(18,2),
    cla_pagto        CHAR(1),
    cla_nro_cheque   INTEGER,
    cla_vr_troco     NUMERIC(18,2),
    cla_vr_cheque    NUMERIC(18,4),
    cla_qtd_acm      INTEGER,
    cla_vr_acm       NUMERIC(18,4),
    cla_acumulo      VARCHAR(2),
    cla_autenticacao VARCHAR(100),
    cla_data_aut     DATE,
    cla_hora_aut     VARCHAR(10),
    cla_cod1         INTEGER,
    cla_val1         NUMERIC(18,4),
    cla_cod2         INTEGER,
    cla_val2         NUMERIC(18,4),
    cla_cod3         INTEGER,
    cla_val3         NUMERIC(18,4),
    cla_cod4         INTEGER,
    cla_val4         NUMERIC(18,4),
    cla_cod5         INTEGER,
    cla_val5         NUMERIC(18,4),
    cla_cod6         INTEGER,
    cla_val6         NUMERIC(18,4),
    cla_nro_guia     INTEGER,
    cla_ano_guia     INTEGER,
    cla_sis_guia     INTEGER,
    cla_ficha        INTEGER,
    cla_empenho      INTEGER,
    cla_subemp       INTEGER,
    cla_banco_pgto   INTEGER,
    cla_artcx        INTEGER,
    cla_tipo_lanc    INTEGER,
    cla_codigo       INTEGER,
    cla_unidade      INTEGER,
    cla_tributo      INTEGER,
    cla_sub_trib     INTEGER,
    cla_parcela      INTEGER,
    cla_ano          INTEGER,
    cla_empresa      VARCHAR(4),
    cla_estorno      INTEGER,
    cla_nossonro     VARCHAR(20),
    cla_codcedente   VARCHAR(20),
    cla_vr_dinheiro  NUMERIC(18,4),
    cla_vr_pago      NUMERIC(18,4),
    CONSTRAINT pk_caixa_lancamentos PRIMARY KEY (cla_caixa, cla_operador, cla_data, cla_sequencia)
);

-- The next sequence is MAX(cla_sequencia) + 1 of a batch: a descending index keeps that one probe
-- however large the batch grows.
CREATE DESCENDING INDEX ix_cla_chave_desc ON caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia);
-- Day-wide reads: bank batch files, protocol settlement, the water-authority report.
CREATE INDEX ix_cla_data ON caixa_lancamentos (cla_data);
-- Paid-slip checks search every receipt ever stored.
CREATE INDEX ix_cla_barra ON caixa_lancamentos (cla_barra);
CREATE INDEX ix_cla_codigo ON caixa_lancamentos (cla_codigo);
CREATE INDEX ix_cla_nro_guia ON caixa_lancamentos (cla_nro_guia);

CREATE TABLE caixa_lotes (
    clo_caixa      INTEGER NOT NULL,
    clo_operador   INTEGER NOT NULL,
    clo_data       DATE NOT NULL,
    clo_hora       VARCHAR(10) NOT NULL,
    clo_situacao   CHAR(1) NOT NULL,
    clo_data_fecha DATE,
    clo_hora_fecha VARCHAR(10),
    clo_reaberto   DATE,
    CONSTRAINT pk_caixa_lotes PRIMARY KEY (clo_caixa, clo_operador, clo_data)
);

-- "The most recent batch of any desk" is read at every batch opening.
CREATE DESCENDING INDEX ix_clo_data_desc ON caixa_lotes (clo_data);

CREATE TABLE caixa_aberto (
    cab_caixa    INTEGER NOT NULL,
    cab_operador INTEGER NOT NULL,
    cab_data     DATE NOT NULL,
    CONSTRAINT pk_caixa_aberto PRIMARY KEY (cab_caixa, cab_operador, cab_data)
);

CREATE TABLE ativos (
    ati_usuario VARCHAR(60) NOT NULL,
    ati_hora    TIME,
    CONSTRAINT pk_ativos PRIMARY KEY (ati_usuario)
);

CREATE TABLE acessos (
    ace_seq     INTEGER NOT NULL,
    ace_usuario VARCHAR(60),
    ace_data    DATE,
    ace_hora    TIME,
    ace_evento  VARCHAR(10),
    CONSTRAINT pk_acessos PRIMARY KEY (ace_seq)
);

-- MAX(ace_seq) + 1 at every login and exit.
CREATE DESCENDING INDEX ix_ace_seq_desc ON acessos (ace_seq);

-- The organization row (ct_codigo = 1). Percentages are stored as typed: 2 % is 2.0000.
CREATE TABLE controle (
    ct_codigo           INTEGER NOT NULL,
    ct_ano              INTEGER,
    ct_razao            VARCHAR(60),
    ct_sigla            VARCHAR(4),
    ct_ender            VARCHAR(60),
    ct_compl            VARCHAR(40),
    ct_cidade           VARCHAR(40),
    ct_uf               VARCHAR(2),
    ct_cep              VARCHAR(10),
    ct_cnpj             VARCHAR(18),
    ct_fone             VARCHAR(20),
    ct_atividade        INTEGER,
    ct_empresa          INTEGER,
    ct_cod_febraban     VARCHAR(4),
    ct_juros            NUMERIC(18,4),
    ct_tipo_juros       CHAR(1),
    ct_multa            NUMERIC(18,4),
    ct_uf_atual         NUMERIC(18,4),
    ct_uf_agua          NUMERIC(18,4),
    ct_multa_juros      CHAR(1),
    ct_inic_atu         CHAR(1),
    ct_legislacao       VARCHAR(200),
    ct_email            VARCHAR(60),
    ct_home_page        VARCHAR(60),
    ct_versao           VARCHAR(20),
    ct_principal        CHAR(1),
    ct_logotipo         VARCHAR(255),
    ct_dirarquivosalvar VARCHAR(255),
    ct_mascarasalvar    VARCHAR(10),
    ct_pathfebraban     VARCHAR(255),
    ct_porta            VARCHAR(20),
    ct_protprotocolo    CHAR(1),
    ct_protip           VARCHAR(100),
    ct_protporta        VARCHAR(10),
    ct_protbd           VARCHAR(255),
    ct_protusuario      VARCHAR(60),
    ct_protsenha        VARCHAR(100),
    ct_taxacobhulb      NUMERIC(18,4),
    ct_codbarraspago    CHAR(1),
    CONSTRAINT pk_controle PRIMARY KEY (ct_codigo)
);

-- Cash desks are the rows with bco_tipo 'P'; the fourth and fifth columns are not used by the program,
-- whose insert stores null and 0 in them.
CREATE TABLE bancos (
    bco_codigo INTEGER NOT NULL,
    bco_nome   VARCHAR(35) NOT NULL,
    bco_sigla  VARCHAR(15),
    bco_extra1 VARCHAR(20),
    bco_extra2 INTEGER DEFAULT 0,
    bco_tipo   CHAR(1),
    CONSTRAINT pk_bancos PRIMARY KEY (bco_codigo)
);

CREATE TABLE operadores (
    ope_codigo  INTEGER NOT NULL,
    ope_nome    VARCHAR(30) NOT NULL,
    ope_apelido VARCHAR(15),
    CONSTRAINT pk_operadores PRIMARY KEY (ope_codigo)
);

-- cr_tipo 'E' income, 'S' outflow; cr_contr 'A' treasury cash fund, 'C' (or null) desk revenue,
-- 'F' desk change fund.
CREATE TABLE caixa_receitas (
    cr_cod      INTEGER NOT NULL,
    cr_nome     VARCHAR(25) NOT NULL,
    cr_sigla    VARCHAR(4),
    cr_multa    INTEGER,
    cr_juros    INTEGER,
    cr_correcao INTEGER,
    cr_extra    INTEGER,
    cr_extra2   INTEGER,
    cr_extra3   INTEGER,
    cr_desconto INTEGER,
    cr_tipo     CHAR(1),
    cr_contr    CHAR(1),
    CONSTRAINT pk_caixa_receitas PRIMARY KEY (cr_cod)
);

-- The standard entry screen and the link window insert without the guide code: it then reads as no
-- guide, the same six zeros the client-variant screen uses for a slip without one.
CREATE TABLE tributos_receita (
    tr_cod_febraban VARCHAR(4) NOT NULL,
    tr_tributo      INTEGER NOT NULL,
    tr_tipo         INTEGER NOT NULL,
    tr_cod_receita  INTEGER,
    tr_guia         CHAR(6) DEFAULT '000000' NOT NULL,
    CONSTRAINT pk_tributos_receita PRIMARY KEY (tr_cod_febraban, tr_tributo, tr_tipo)
);

-- Kept by the database from the receipts (triggers below); the program only reads it.
CREATE TABLE caixa_resumo_lanctos (
    car_caixa     INTEGER NOT NULL,
    car_operador  INTEGER NOT NULL,
    car_data      DATE NOT NULL,
    car_receita   INTEGER NOT NULL,
    car_seq_mov   INTEGER NOT NULL,
    car_movimento CHAR(1) NOT NULL,
    car_qtdade    INTEGER NOT NULL,
    car_valor     NUMERIC(18,2) NOT NULL,
    CONSTRAINT pk_caixa_resumo_lanctos
        PRIMARY KEY (car_caixa, car_operador, car_data, car_receita, car_movimento)
);

CREATE TABLE caixa_pagtos (
    cap_caixa      INTEGER NOT NULL,
    cap_operador   INTEGER NOT NULL,
    cap_data       DATE NOT NULL,
    cap_sequencia  INTEGER NOT NULL,
    cap_tipopagto1 CHAR(1),
    cap_nrocheque1 VARCHAR(19),
    cap_banco1     VARCHAR(19),
    cap_valorpago1 NUMERIC(18,2),
    cap_tipopagto2 CHAR(1),
    cap_nrocheque2 VARCHAR(19),
    cap_banco2     VARCHAR(19),
    cap_valorpago2 NUMERIC(18,2),
    cap_tipopagto3 CHAR(1),
    cap_nrocheque3 VARCHAR(19),
    cap_banco3     VARCHAR(19),
    cap_valorpago3 NUMERIC(18,2),
    cap_tipopagto4 CHAR(1),
    cap_nrocheque4 VARCHAR(19),
    cap_banco4     VARCHAR(19),
    cap_valorpago4 NUMERIC(18,2),
    cap_tipopagto5 CHAR(1),
    cap_nrocheque5 VARCHAR(19),
    cap_banco5     VARCHAR(19),
    cap_valorpago5 NUMERIC(18,2),
    cap_tipopagto6 CHAR(1),
    cap_nrocheque6 VARCHAR(19),
    cap_banco6     VARCHAR(19),
    cap_valorpago6 NUMERIC(18,2),
    CONSTRAINT pk_caixa_pagtos PRIMARY KEY (cap_caixa, cap_operador, cap_data, cap_sequencia)
);

CREATE TABLE feriados (
    fer_data         DATE NOT NULL,
    fer_descricao    VARCHAR(30),
    fer_proxima_data DATE,
    fer_tipo         CHAR(1),
    CONSTRAINT pk_feriados PRIMARY KEY (fer_data)
);

CREATE TABLE indices (
    ind_mes      INTEGER NOT NULL,
    ind_ano      INTEGER NOT NULL,
    ind_valor    NUMERIC(18,4),
    ind_fator    NUMERIC(18,4),
    ind_fator_md CHAR(1),
    CONSTRAINT pk_indices PRIMARY KEY (ind_mes, ind_ano)
);

CREATE TABLE anistia_controle (
    ac_codigo        INTEGER NOT NULL,
    ac_dtini         DATE,
    ac_dtfim         DATE,
    ac_lei           VARCHAR(200),
    ac_obs           VARCHAR(200),
    ac_desc_lanc     NUMERIC(9,2),
    ac_desc_multa    NUMERIC(9,2),
    ac_desc_juros    NUMERIC(9,2),
    ac_desc_correcao NUMERIC(9,2),
    ac_inc_exer      CHAR(1),
    ac_inc_divida    CHAR(1),
    ac_inc_reparc    CHAR(1),
    CONSTRAINT pk_anistia_controle PRIMARY KEY (ac_codigo)
);

-- Slip register and cancelled instalments: filled by another module, only read here.
CREATE TABLE caixa_arrec (
    carr_arrec      INTEGER NOT NULL,
    carr_tributo    VARCHAR(2),
    carr_ano        VARCHAR(4),
    carr_parcela    VARCHAR(2),
    carr_ident_proc INTEGER,
    carr_unidade    INTEGER,
    carr_vrparcela  NUMERIC(18,4),
    carr_dtvencto   DATE,
    carr_situacao   CHAR(1),
    CONSTRAINT pk_caixa_arrec PRIMARY KEY (carr_arrec)
);

CREATE TABLE caixa_parctos_cancelados (
    cpc_tributo  INTEGER NOT NULL,
    cpc_processo INTEGER NOT NULL,
    cpc_ano      INTEGER NOT NULL,
    cpc_dtcancto DATE,
    CONSTRAINT pk_caixa_parctos_cancelados PRIMARY KEY (cpc_tributo, cpc_processo, cpc_ano)
);

-- Counting the drawer at closing. Tables of their own, added after the others (schema version 2): a
-- database made before them gets them from the program's upgrade, and no table above changes.
--
-- The organization's choice: row 1, ctc_conferir 'S' asks for the count at every closing; no row or 'N'
-- closes as before.
CREATE TABLE controle_conferencia (
    ctc_codigo   INTEGER NOT NULL,
    ctc_conferir CHAR(1) NOT NULL,
    CONSTRAINT pk_controle_conferencia PRIMARY KEY (ctc_codigo)
);

-- One count per closing of a batch (a batch reopened and closed again is counted again: ccf_seq 1, 2...),
-- written in the closing's own transaction. Quantities of each note and coin, the cheques as one amount;
-- ccf_vr_contado = notes + coins + cheques, ccf_vr_diferenca = contado - esperado (negative: a shortage).
-- ccf_usuario, ccf_data_conf and ccf_hora_conf: who counted, and when (the time as text, as batches keep it).
CREATE TABLE caixa_conferencia (
    ccf_caixa        INTEGER NOT NULL,
    ccf_operador     INTEGER NOT NULL,
    ccf_data         DATE NOT NULL,
    ccf_seq          INTEGER NOT NULL,
    ccf_qtd_200      INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_100      INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_50       INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_20       INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_10       INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_5        INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_2        INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m100     INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m050     INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m025     INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m010     INTEGER DEFAULT 0 NOT NULL,
    ccf_qtd_m005     INTEGER DEFAULT 0 NOT NULL,
    ccf_vr_cheques   NUMERIC(18,2) DEFAULT 0 NOT NULL,
    ccf_vr_esperado  NUMERIC(18,2) NOT NULL,
    ccf_vr_contado   NUMERIC(18,2) NOT NULL,
    ccf_vr_diferenca NUMERIC(18,2) NOT NULL,
    ccf_motivo       VARCHAR(200),
    ccf_usuario      VARCHAR(60),
    ccf_data_conf    DATE NOT NULL,
    ccf_hora_conf    VARCHAR(10) NOT NULL,
    CONSTRAINT pk_caixa_conferencia PRIMARY KEY (ccf_caixa, ccf_operador, ccf_data, ccf_seq)
);

-- The period report of differences reads by batch date.
CREATE INDEX ix_ccf_data ON caixa_conferencia (ccf_data);

SET TERM ^ ;

-- Adds a count and an amount to one summary row, creating it on first use and dropping it when no
-- receipt is left in it.
CREATE PROCEDURE resumo_lanctos_soma (
    p_caixa     INTEGER,
    p_operador  INTEGER,
    p_data      DATE,
    p_receita   INTEGER,
    p_movimento CHAR(1),
    p_qtdade    INTEGER,
    p_valor     NUMERIC(18,2))
AS
BEGIN
    UPDATE caixa_resumo_lanctos
       SET car_qtdade = car_qtdade + :p_qtdade,
           car_valor = car_valor + :p_valor
     WHERE car_caixa = :p_caixa AND car_operador = :p_operador AND car_data = :p_data
       AND car_receita = :p_receita AND car_movimento = :p_movimento;
    IF (ROW_COUNT = 0) THEN
    BEGIN
        IF (p_qtdade > 0) THEN
            INSERT INTO caixa_resumo_lanctos (car_caixa, car_operador, car_data, car_receita, car_seq_mov,
                                              car_movimento, car_qtdade, car_valor)
            VALUES (:p_caixa, :p_operador, :p_data, :p_receita,
                    CASE :p_movimento WHEN 'N' THEN 1 WHEN 'E' THEN 2 WHEN 'R' THEN 3 WHEN 'S' THEN 4 ELSE 5 END,
                    :p_movimento, :p_qtdade, :p_valor);
    END
    ELSE IF (p_qtdade < 0) THEN
        DELETE FROM caixa_resumo_lanctos
         WHERE car_caixa = :p_caixa AND car_operador = :p_operador AND car_data = :p_data
           AND car_receita = :p_receita AND car_movimento = :p_movimento AND car_qtdade <= 0;
END^

-- One trigger for the three events: an update that moves a receipt to another batch, revenue or
-- movement, or changes its total, takes it out of its old summary row and adds it to the new one.
CREATE TRIGGER caixa_lancamentos_resumo FOR caixa_lancamentos
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
    IF (UPDATING) THEN
        IF (NEW.cla_caixa = OLD.cla_caixa AND NEW.cla_operador = OLD.cla_operador
            AND NEW.cla_data = OLD.cla_data AND NEW.cla_receita = OLD.cla_receita
            AND NEW.cla_movimento = OLD.cla_movimento
            AND NEW.cla_vr_total IS NOT DISTINCT FROM OLD.cla_vr_total) THEN
            EXIT;
    IF (NOT INSERTING) THEN
        EXECUTE PROCEDURE resumo_lanctos_soma(OLD.cla_caixa, OLD.cla_operador, OLD.cla_data, OLD.cla_receita,
                                              OLD.cla_movimento, -1, -COALESCE(OLD.cla_vr_total, 0));
    IF (NOT DELETING) THEN
        EXECUTE PROCEDURE resumo_lanctos_soma(NEW.cla_caixa, NEW.cla_operador, NEW.cla_data, NEW.cla_receita,
                                              NEW.cla_movimento, 1, COALESCE(NEW.cla_vr_total, 0));
END^

-- The totals procedures read the summary rows of the batch, a handful per revenue, so they stay quick
-- however many receipts the batch holds.
--
-- A reversal leaves the reversed receipt in place and adds a row of the same revenue and total with
-- movement E (reversing N) or S (reversing R). "Net" below is therefore N minus E, or R minus S,
-- revenue by revenue, in counts and in amounts. A revenue that is not registered counts as income;
-- a revenue without origin (cr_contr null) counts as desk revenue 'C'.

-- The summary rows of one batch, classified: r_familia 'N' (N and E rows) or 'R' (R and S rows),
-- r_estorno 1 on the reversal rows E and S, r_qtliq/r_vrliq the row's count and amount signed
-- (negative on reversal rows), r_qtdade/r_valor as stored.
CREATE PROCEDURE resumo_lote_movimentos (
    p_caixa    INTEGER,
    p_operador INTEGER,
    p_data     DATE)
RETURNS (
    r_receita INTEGER,
    r_tipo    CHAR(1),
    r_contr   CHAR(1),
    r_familia CHAR(1),
    r_estorno INTEGER,
    r_qtliq   INTEGER,
    r_vrliq   NUMERIC(18,2),
    r_qtdade  INTEGER,
    r_valor   NUMERIC(18,2))
AS
DECLARE sinal INTEGER;
DECLARE movimento CHAR(1);
BEGIN
    FOR SELECT c.car_receita, c.car_movimento, c.car_qtdade, c.car_valor,
               IIF(r.cr_tipo = 'S', 'S', 'E'),
               IIF(r.cr_contr IN ('A', 'F'), r.cr_contr, 'C')
          FROM caixa_resumo_lanctos c
          LEFT JOIN caixa_receitas r ON r.cr_cod = c.car_receita
         WHERE c.car_caixa = :p_caixa AND c.car_operador = :p_operador AND c.car_data = :p_data
          INTO :r_receita, :movimento, :r_qtdade, :r_valor, :r_tipo, :r_contr
    DO
    BEGIN
        r_familia = IIF(movimento IN ('R', 'S'), 'R', 'N');
        r_estorno = IIF(movimento IN ('E', 'S'), 1, 0);
        sinal = IIF(r_estorno = 1, -1, 1);
        r_qtliq = sinal * r_qtdade;
        r_vrliq = sinal * r_valor;
        SUSPEND;
    END
END^

-- CAIXA_RESUMO, one row:
--   R_QTESTORNO, R_VRESTORNO    reversal rows, E and S
--   R_QTCAIXA, R_VRCAIXA        receipts that moved cash: income plus outflow counts; income minus outflow
--   R_QTREGISTRO, R_VRREGISTRO  registrations net
--   R_QTRECEITAS, R_VRRECEITAS  normal receipts of income revenues, net
--   R_QTSAIDAS, R_VRSAIDAS      normal receipts of outflow revenues, net
CREATE PROCEDURE caixa_resumo (
    p_caixa    INTEGER,
    p_operador INTEGER,
    p_data     DATE)
RETURNS (
    r_qtestorno  INTEGER,
    r_vrestorno  NUMERIC(18,2),
    r_qtcaixa    INTEGER,
    r_vrcaixa    NUMERIC(18,2),
    r_qtregistro INTEGER,
    r_vrregistro NUMERIC(18,2),
    r_qtreceitas INTEGER,
    r_vrreceitas NUMERIC(18,2),
    r_qtsaidas   INTEGER,
    r_vrsaidas   NUMERIC(18,2))
AS
BEGIN
    SELECT COALESCE(SUM(IIF(r_estorno = 1, r_qtdade, 0)), 0),
           COALESCE(SUM(IIF(r_estorno = 1, r_valor, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'R', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'R', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'S', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'S', r_vrliq, 0)), 0)
      FROM resumo_lote_movimentos(:p_caixa, :p_operador, :p_data)
      INTO :r_qtestorno, :r_vrestorno, :r_qtregistro, :r_vrregistro,
           :r_qtreceitas, :r_vrreceitas, :r_qtsaidas, :r_vrsaidas;
    r_qtcaixa = r_qtreceitas + r_qtsaidas;
    r_vrcaixa = r_vrreceitas - r_vrsaidas;
    SUSPEND;
END^

-- TOTAL_DISCRIMINADO, one row; normal receipts net, split by the revenue's origin cr_contr:
--   treasury:  ABERTTES income of 'A' revenues (treasury cash fund), ENTTES income of 'C' revenues,
--              SAITES outflow of 'A' revenues, TOTTES = ABERTTES + ENTTES - SAITES
--   cash desk: ABERTCX income of 'F' revenues (change fund), ENTCX income of 'C' revenues,
--              SAICX outflow of 'C' and 'F' revenues, TOTCX = ABERTCX + ENTCX - SAICX (the desk's own
--              money: the treasury's fund, in and out, is the treasury's)
--   ESTORNOS   reversal rows, E and S
--   REGISTROS  registrations net
--   TOTAL      every normal receipt net: income minus outflow
--   TOTALREC   income of every revenue
-- A TOT quantity is the sum of its three quantities.
CREATE PROCEDURE total_discriminado (
    p_caixa    INTEGER,
    p_operador INTEGER,
    p_data     DATE)
RETURNS (
    r_qtaberttes  INTEGER,
    r_vraberttes  NUMERIC(18,2),
    r_qtenttes    INTEGER,
    r_vrenttes    NUMERIC(18,2),
    r_qtsaites    INTEGER,
    r_vrsaites    NUMERIC(18,2),
    r_qttottes    INTEGER,
    r_vrtottes    NUMERIC(18,2),
    r_qtabertcx   INTEGER,
    r_vrabertcx   NUMERIC(18,2),
    r_qtentcx     INTEGER,
    r_vrentcx     NUMERIC(18,2),
    r_qtsaicx     INTEGER,
    r_vrsaicx     NUMERIC(18,2),
    r_qttotcx     INTEGER,
    r_vrtotcx     NUMERIC(18,2),
    r_qtestornos  INTEGER,
    r_vrestornos  NUMERIC(18,2),
    r_qtregistros INTEGER,
    r_vrregistros NUMERIC(18,2),
    r_qttotal     INTEGER,
    r_vrtotal     NUMERIC(18,2),
    r_qttotalrec  INTEGER,
    r_vrtotalrec  NUMERIC(18,2))
AS
BEGIN
    SELECT COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_contr = 'A', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_contr = 'A', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_contr = 'C', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_contr = 'C', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'S' AND r_contr = 'A', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'S' AND r_contr = 'A', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_contr = 'F', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_contr = 'F', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'S' AND r_contr <> 'A', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'S' AND r_contr <> 'A', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_estorno = 1, r_qtdade, 0)), 0),
           COALESCE(SUM(IIF(r_estorno = 1, r_valor, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'R', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'R', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E', r_vrliq, 0)), 0)
      FROM resumo_lote_movimentos(:p_caixa, :p_operador, :p_data)
      INTO :r_qtaberttes, :r_vraberttes, :r_qtenttes, :r_vrenttes, :r_qtsaites, :r_vrsaites,
           :r_qtabertcx, :r_vrabertcx, :r_qtsaicx, :r_vrsaicx,
           :r_qtestornos, :r_vrestornos, :r_qtregistros, :r_vrregistros, :r_qttotalrec, :r_vrtotalrec;
    r_qtentcx = r_qtenttes;
    r_vrentcx = r_vrenttes;
    r_qttottes = r_qtaberttes + r_qtenttes + r_qtsaites;
    r_vrtottes = r_vraberttes + r_vrenttes - r_vrsaites;
    r_qttotcx = r_qtabertcx + r_qtentcx + r_qtsaicx;
    r_vrtotcx = r_vrabertcx + r_vrentcx - r_vrsaicx;
    -- Every outflow is either the treasury's ('A', SAITES) or the desk's (SAICX).
    r_qttotal = r_qttotalrec + r_qtsaicx + r_qtsaites;
    r_vrtotal = r_vrtotalrec - r_vrsaicx - r_vrsaites;
    SUSPEND;
END^

-- RESUMO_KVL, one row (the screen of the organization whose protocol slips the bar-code reading books
-- to revenue 20):
--   R_QTDREG, R_VRREG                 registrations net
--   R_QTDESTORNOS, R_VRESTORNOS       reversal rows, E and S
--   R_QTDPREFRENDAS, R_VRPREFRENDAS   income receipts net, protocol slips excepted
--   R_QTDPREFPROT, R_VRPREFPROT       income receipts net of the protocol revenue 20
--   R_QTDPGDB, R_VRPGDB               outflow receipts net (payments and debits)
--   R_TOTALCX, R_VRTOTALCX            the three counts added; RENDAS + PROT - PGDB (the drawer)
CREATE PROCEDURE resumo_kvl (
    p_caixa    INTEGER,
    p_operador INTEGER,
    p_data     DATE)
RETURNS (
    r_qtdreg        INTEGER,
    r_vrreg         NUMERIC(18,2),
    r_qtdestornos   INTEGER,
    r_vrestornos    NUMERIC(18,2),
    r_qtdprefrendas INTEGER,
    r_vrprefrendas  NUMERIC(18,2),
    r_qtdprefprot   INTEGER,
    r_vrprefprot    NUMERIC(18,2),
    r_qtdpgdb       INTEGER,
    r_vrpgdb        NUMERIC(18,2),
    r_totalcx       INTEGER,
    r_vrtotalcx     NUMERIC(18,2))
AS
BEGIN
    SELECT COALESCE(SUM(IIF(r_familia = 'R', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'R', r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_estorno = 1, r_qtdade, 0)), 0),
           COALESCE(SUM(IIF(r_estorno = 1, r_valor, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_receita <> 20, r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_receita <> 20, r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_receita = 20, r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'E' AND r_receita = 20, r_vrliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'S', r_qtliq, 0)), 0),
           COALESCE(SUM(IIF(r_familia = 'N' AND r_tipo = 'S', r_vrliq, 0)), 0)
      FROM resumo_lote_movimentos(:p_caixa, :p_operador, :p_data)
      INTO :r_qtdreg, :r_vrreg, :r_qtdestornos, :r_vrestornos, :r_qtdprefrendas, :r_vrprefrendas,
           :r_qtdprefprot, :r_vrprefprot, :r_qtdpgdb, :r_vrpgdb;
    r_totalcx = r_qtdprefrendas + r_qtdprefprot + r_qtdpgdb;
    r_vrtotalcx = r_vrprefrendas + r_vrprefprot - r_vrpgdb;
    SUSPEND;
END^

-- TOTAL_LANCTOS_HULB: what the batch hands over to the water authority, one row per revenue of its
-- receipts (1 "TARIFA HULB", 10 "TRANSFERENCIA HULB") that still has receipts after reversals:
-- r_qtdade and r_valor are the normal receipts net.
CREATE PROCEDURE total_lanctos_hulb (
    p_caixa    INTEGER,
    p_operador INTEGER,
    p_data     DATE)
RETURNS (
    r_codigo    INTEGER,
    r_descricao VARCHAR(25),
    r_qtdade    INTEGER,
    r_valor     NUMERIC(18,2))
AS
BEGIN
    FOR SELECT m.r_receita, COALESCE(MAX(r.cr_nome), ''), SUM(m.r_qtliq), SUM(m.r_vrliq)
          FROM resumo_lote_movimentos(:p_caixa, :p_operador, :p_data) m
          LEFT JOIN caixa_receitas r ON r.cr_cod = m.r_receita
         WHERE m.r_receita IN (1, 10) AND m.r_familia = 'N'
         GROUP BY m.r_receita
        HAVING SUM(m.r_qtliq) <> 0
         ORDER BY m.r_receita
          INTO :r_codigo, :r_descricao, :r_qtdade, :r_valor
    DO
        SUSPEND;
END^

-- GERA_RELATORIO_HULB: the water authority's receipts of a period, one row per day and revenue (1 and
-- 10), over the normal receipts that were not reversed: r_vroriginal sums the amount due, r_vratualizado
-- the total charged, r_vrtaxas is the count of collected tariffs (revenue 1) times the collection fee of
-- the organization row (0 when it has none); the transfer (revenue 10) carries no fee.
CREATE PROCEDURE gera_relatorio_hulb (
    p_dataini DATE,
    p_datafim DATE)
RETURNS (
    r_data         DATE,
    r_codreceita   INTEGER,
    r_receita      VARCHAR(25),
    r_qtdade       INTEGER,
    r_vroriginal   NUMERIC(18,2),
    r_vratualizado NUMERIC(18,2),
    r_vrtaxas      NUMERIC(18,2))
AS
DECLARE taxa NUMERIC(18,4);
BEGIN
    taxa = 0;
    SELECT COALESCE(ct_taxacobhulb, 0) FROM controle WHERE ct_codigo = 1 INTO :taxa;
    taxa = COALESCE(taxa, 0);
    FOR SELECT l.cla_data, l.cla_receita, COALESCE(MAX(r.cr_nome), ''), COUNT(*),
               COALESCE(SUM(l.cla_valor), 0), COALESCE(SUM(l.cla_vr_total), 0)
          FROM caixa_lancamentos l
          LEFT JOIN caixa_receitas r ON r.cr_cod = l.cla_receita
         WHERE l.cla_data BETWEEN :p_dataini AND :p_datafim
           AND l.cla_receita IN (1, 10) AND l.cla_movimento = 'N' AND l.cla_estorno IS NULL
         GROUP BY l.cla_data, l.cla_receita
         ORDER BY l.cla_data, l.cla_receita
          INTO :r_data, :r_codreceita, :r_receita, :r_qtdade, :r_vroriginal, :r_vratualizado
    DO
    BEGIN
        r_vrtaxas = IIF(r_codreceita = 1, CAST(r_qtdade * taxa AS NUMERIC(18,2)), 0);
        SUSPEND;
    END
END^

-- FU_COPY: the piece of a text from a 1-based position for a length, as one row (r_copy); null text
-- gives null.
CREATE PROCEDURE fu_copy (
    p_texto   VARCHAR(1000),
    p_inicio  INTEGER,
    p_tamanho INTEGER)
RETURNS (
    r_copy VARCHAR(1000))
AS
BEGIN
    IF (p_inicio < 1) THEN
        p_inicio = 1;
    IF (p_tamanho < 0) THEN
        p_tamanho = 0;
    r_copy = SUBSTRING(p_texto FROM p_inicio FOR p_tamanho);
    SUSPEND;
END^

SET TERM ; ^

-- The schema's version. Every version the database reached is a row: which program version brought it
-- there, from which station, at the server's time; vb_programa_minimo of the highest row is the lowest
-- program version that may write into the database. A database made from this script is at version 6.
-- New data never goes into a column added to the tables above (their INSERTs name no columns): it goes
-- into tables of its own, keyed like the rows it belongs to, added by an upgrade step.
CREATE TABLE versao_banco (
    vb_versao          INTEGER NOT NULL,
    vb_data            TIMESTAMP NOT NULL,
    vb_programa        VARCHAR(20) NOT NULL,
    vb_estacao         VARCHAR(60),
    vb_programa_minimo VARCHAR(20) NOT NULL,
    vb_descricao       VARCHAR(200),
    CONSTRAINT pk_versao_banco PRIMARY KEY (vb_versao)
);

-- The upgrade's lock: whoever upgrades holds row 1 updated and uncommitted until done; another station
-- trying the same row without waiting learns at once that an upgrade is going on.
CREATE TABLE versao_banco_trava (
    vbt_codigo INTEGER NOT NULL,
    CONSTRAINT pk_versao_banco_trava PRIMARY KEY (vbt_codigo)
);

INSERT INTO versao_banco_trava (vbt_codigo) VALUES (1);

-- The journal: every write of money is described by a signed event, appended in the same transaction, one
-- chain per batch and one global chain (cj_cadeia), numbered without gaps; the program never changes or
-- removes one, and the trigger refuses whoever tries.
CREATE TABLE caixa_jornal (
    cj_cadeia     VARCHAR(40) NOT NULL,
    cj_numero     INTEGER NOT NULL,
    cj_tipo       VARCHAR(20) NOT NULL,
    cj_formato    SMALLINT NOT NULL,
    cj_instante   TIMESTAMP NOT NULL,
    cj_caixa      INTEGER,
    cj_operador   INTEGER,
    cj_data       DATE,
    cj_sequencia  INTEGER,
    cj_conteudo   VARCHAR(8000) NOT NULL,
    cj_anterior   CHAR(64),
    cj_hash       CHAR(64) NOT NULL,
    cj_chave      CHAR(16) NOT NULL,
    cj_assinatura CHAR(128) NOT NULL,
    CONSTRAINT pk_caixa_jornal PRIMARY KEY (cj_cadeia, cj_numero) USING DESC INDEX pk_caixa_jornal
);

-- Each station key that signed in the database: its CHAVE event and the global number of its first
-- closing. Only a look-up: the journal's own CHAVE events are what a signature is checked against. The
-- journal keeps one index, its key, the last number first: every index more is one more page written at
-- the commit of every receipt.
CREATE TABLE caixa_jornal_chave (
    cjc_chave      CHAR(16) NOT NULL,
    cjc_numero     INTEGER NOT NULL,
    cjc_fechamento INTEGER,
    CONSTRAINT pk_caixa_jornal_chave PRIMARY KEY (cjc_chave)
);

CREATE EXCEPTION e_caixa_jornal 'O diário de eventos só recebe eventos novos: nenhum é alterado ou removido.';

SET TERM ^ ;

CREATE TRIGGER caixa_jornal_so_inclusao FOR caixa_jornal BEFORE UPDATE OR DELETE AS
BEGIN
    EXCEPTION e_caixa_jornal;
END^

SET TERM ; ^

-- PIX at the counter: the treasury's receiving key, name and city (one row), and every payment received
-- by PIX with its identifier, keyed like the receipt whose payment it is.
CREATE TABLE pix_parametros (
    pxp_codigo     INTEGER NOT NULL,
    pxp_tipo_chave CHAR(1) NOT NULL,
    pxp_chave      VARCHAR(77) NOT NULL,
    pxp_nome       VARCHAR(25) NOT NULL,
    pxp_cidade     VARCHAR(15) NOT NULL,
    CONSTRAINT pk_pix_parametros PRIMARY KEY (pxp_codigo),
    CONSTRAINT ck_pix_parametros_um CHECK (pxp_codigo = 1)
);

CREATE TABLE caixa_pix (
    cpx_caixa     INTEGER NOT NULL,
    cpx_operador  INTEGER NOT NULL,
    cpx_data      DATE NOT NULL,
    cpx_sequencia INTEGER NOT NULL,
    cpx_txid      VARCHAR(25) NOT NULL,
    cpx_valor     NUMERIC(18,2) NOT NULL,
    cpx_recebido  TIMESTAMP NOT NULL,
    CONSTRAINT pk_caixa_pix PRIMARY KEY (cpx_caixa, cpx_operador, cpx_data, cpx_sequencia),
    CONSTRAINT uq_caixa_pix_txid UNIQUE (cpx_txid)
);

CREATE INDEX ix_cpx_data ON caixa_pix (cpx_data);

-- Checkpoints of the journal that leave the machine: how often a station writes one while a batch is open
-- (minutes) and the internal control's address they are mailed to (one row; none: every 5 minutes, no mail).
CREATE TABLE controle_marcos (
    cmc_codigo    INTEGER NOT NULL,
    cmc_intervalo INTEGER DEFAULT 5 NOT NULL,
    cmc_email     VARCHAR(200),
    CONSTRAINT pk_controle_marcos PRIMARY KEY (cmc_codigo),
    CONSTRAINT ck_controle_marcos_um CHECK (cmc_codigo = 1),
    CONSTRAINT ck_controle_marcos_intervalo CHECK (cmc_intervalo BETWEEN 1 AND 1440)
);

-- Every DDL statement run on the database, recorded by a database trigger before it runs, with the
-- schema step that ran it (the attachment's ORV_ETAPA, set by the program's upgrade): the verifier names
-- a change of the money or journal objects that no step made. Append-only, like the journal.
CREATE TABLE caixa_jornal_ddl (
    cjd_numero      BIGINT NOT NULL,
    cjd_instante    TIMESTAMP NOT NULL,
    cjd_usuario     VARCHAR(63),
    cjd_papel       VARCHAR(63),
    cjd_evento      VARCHAR(63),
    cjd_objeto      VARCHAR(63),
    cjd_etapa       VARCHAR(10),
    cjd_sql         BLOB SUB_TYPE TEXT,
    CONSTRAINT pk_caixa_jornal_ddl PRIMARY KEY (cjd_numero)
);

CREATE SEQUENCE gen_caixa_jornal_ddl;

CREATE EXCEPTION e_caixa_jornal_ddl 'O registro de alterações do banco só recebe linhas novas: nenhuma é alterada ou removida.';

SET TERM ^ ;

CREATE TRIGGER caixa_jornal_ddl_so_inclusao FOR caixa_jornal_ddl BEFORE UPDATE OR DELETE AS
BEGIN
    EXCEPTION e_caixa_jornal_ddl;
END^

-- Last of the definitions: what follows it in this script is recorded too. A statement on a user carries
-- its password: of it, only that it ran is kept.
CREATE TRIGGER caixa_jornal_ddl_registro BEFORE ANY DDL STATEMENT AS
    DECLARE VARIABLE texto BLOB SUB_TYPE TEXT;
BEGIN
    IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'DDL_EVENT') NOT LIKE '% USER') THEN
        texto = RDB$GET_CONTEXT('DDL_TRIGGER', 'SQL_TEXT');
    INSERT INTO caixa_jornal_ddl (cjd_numero, cjd_instante, cjd_usuario, cjd_papel, cjd_evento, cjd_objeto,
                                  cjd_etapa, cjd_sql)
    VALUES (NEXT VALUE FOR gen_caixa_jornal_ddl, CURRENT_TIMESTAMP, CURRENT_USER, CURRENT_ROLE,
            RDB$GET_CONTEXT('DDL_TRIGGER', 'DDL_EVENT'), RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME'),
            RDB$GET_CONTEXT('USER_SESSION', 'ORV_ETAPA'), :texto);
END^

SET TERM ; ^

-- Stations attach as users of their own (made by orv-caixa-admin station-user) holding one of these roles;
-- every object stays the owner's, an account no station uses. The engine runs triggers and procedures
-- with the caller's rights: each is granted what it touches, so a role holds only what its windows run.
-- CAIXA_OPERADOR is the counter; CAIXA_SUPERVISOR adds the registers, the reopening of a batch and the
-- system parameters. Neither may change or remove a journal event, nor a receipt's key, revenue or amounts.
CREATE ROLE caixa_operador;
CREATE ROLE caixa_supervisor;
GRANT EXECUTE ON PROCEDURE resumo_lanctos_soma TO TRIGGER caixa_lancamentos_resumo;
GRANT SELECT, INSERT, UPDATE, DELETE ON caixa_resumo_lanctos TO PROCEDURE resumo_lanctos_soma;
GRANT SELECT ON caixa_resumo_lanctos TO PROCEDURE resumo_lote_movimentos;
GRANT SELECT ON caixa_receitas TO PROCEDURE resumo_lote_movimentos;
GRANT EXECUTE ON PROCEDURE resumo_lote_movimentos TO PROCEDURE caixa_resumo;
GRANT EXECUTE ON PROCEDURE resumo_lote_movimentos TO PROCEDURE total_discriminado;
GRANT EXECUTE ON PROCEDURE resumo_lote_movimentos TO PROCEDURE resumo_kvl;
GRANT EXECUTE ON PROCEDURE resumo_lote_movimentos TO PROCEDURE total_lanctos_hulb;
GRANT SELECT ON caixa_receitas TO PROCEDURE total_lanctos_hulb;
GRANT SELECT ON controle TO PROCEDURE gera_relatorio_hulb;
GRANT SELECT ON caixa_lancamentos TO PROCEDURE gera_relatorio_hulb;
GRANT SELECT ON caixa_receitas TO PROCEDURE gera_relatorio_hulb;
GRANT USAGE ON EXCEPTION e_caixa_jornal TO TRIGGER caixa_jornal_so_inclusao;
GRANT INSERT ON caixa_jornal_ddl TO TRIGGER caixa_jornal_ddl_registro;
GRANT USAGE ON SEQUENCE gen_caixa_jornal_ddl TO TRIGGER caixa_jornal_ddl_registro;
GRANT USAGE ON EXCEPTION e_caixa_jornal_ddl TO TRIGGER caixa_jornal_ddl_so_inclusao;
GRANT SELECT, INSERT, UPDATE (cla_estorno, cla_pagto, cla_vr_troco, cla_vr_cheque, cla_vr_dinheiro,
    cla_vr_pago, cla_qtd_acm, cla_acumulo, cla_vr_acm, cla_barra, cla_codigo, cla_unidade, cla_tributo,
    cla_sub_trib, cla_parcela, cla_ano, cla_nro_guia, cla_ano_guia, cla_sis_guia, cla_ficha, cla_empenho,
    cla_subemp, cla_banco_pgto, cla_artcx, cla_nossonro, cla_codcedente) ON caixa_lancamentos TO ROLE caixa_operador;
GRANT SELECT, INSERT, DELETE ON caixa_aberto TO ROLE caixa_operador;
GRANT SELECT ON caixa_resumo_lanctos TO ROLE caixa_operador;
GRANT SELECT, INSERT ON caixa_pagtos TO ROLE caixa_operador;
GRANT SELECT, INSERT ON caixa_conferencia TO ROLE caixa_operador;
GRANT SELECT, INSERT ON caixa_jornal TO ROLE caixa_operador;
GRANT SELECT, INSERT, UPDATE (cjc_fechamento) ON caixa_jornal_chave TO ROLE caixa_operador;
GRANT SELECT, INSERT ON caixa_pix TO ROLE caixa_operador;
GRANT SELECT ON caixa_arrec TO ROLE caixa_operador;
GRANT SELECT ON caixa_parctos_cancelados TO ROLE caixa_operador;
GRANT SELECT, INSERT, DELETE ON ativos TO ROLE caixa_operador;
GRANT SELECT, INSERT ON acessos TO ROLE caixa_operador;
GRANT SELECT ON versao_banco TO ROLE caixa_operador;
GRANT SELECT, INSERT, UPDATE (clo_situacao, clo_data_fecha, clo_hora_fecha) ON caixa_lotes TO ROLE
    caixa_operador;
GRANT SELECT ON controle_conferencia TO ROLE caixa_operador;
GRANT SELECT ON pix_parametros TO ROLE caixa_operador;
GRANT SELECT, UPDATE (ct_ano) ON controle TO ROLE caixa_operador;
GRANT SELECT ON controle_marcos TO ROLE caixa_operador;
GRANT SELECT, INSERT, UPDATE (tr_cod_receita) ON tributos_receita TO ROLE caixa_operador;
GRANT SELECT ON bancos TO ROLE caixa_operador;
GRANT SELECT ON operadores TO ROLE caixa_operador;
GRANT SELECT ON caixa_receitas TO ROLE caixa_operador;
GRANT SELECT ON feriados TO ROLE caixa_operador;
GRANT SELECT ON indices TO ROLE caixa_operador;
GRANT SELECT ON anistia_controle TO ROLE caixa_operador;
GRANT EXECUTE ON PROCEDURE caixa_resumo TO ROLE caixa_operador;
GRANT EXECUTE ON PROCEDURE total_discriminado TO ROLE caixa_operador;
GRANT EXECUTE ON PROCEDURE resumo_kvl TO ROLE caixa_operador;
GRANT EXECUTE ON PROCEDURE total_lanctos_hulb TO ROLE caixa_operador;
GRANT EXECUTE ON PROCEDURE gera_relatorio_hulb TO ROLE caixa_operador;
GRANT SELECT, INSERT, UPDATE (cla_estorno, cla_pagto, cla_vr_troco, cla_vr_cheque, cla_vr_dinheiro,
    cla_vr_pago, cla_qtd_acm, cla_acumulo, cla_vr_acm, cla_barra, cla_codigo, cla_unidade, cla_tributo,
    cla_sub_trib, cla_parcela, cla_ano, cla_nro_guia, cla_ano_guia, cla_sis_guia, cla_ficha, cla_empenho,
    cla_subemp, cla_banco_pgto, cla_artcx, cla_nossonro, cla_codcedente) ON caixa_lancamentos TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, DELETE ON caixa_aberto TO ROLE caixa_supervisor;
GRANT SELECT ON caixa_resumo_lanctos TO ROLE caixa_supervisor;
GRANT SELECT, INSERT ON caixa_pagtos TO ROLE caixa_supervisor;
GRANT SELECT, INSERT ON caixa_conferencia TO ROLE caixa_supervisor;
GRANT SELECT, INSERT ON caixa_jornal TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE (cjc_fechamento) ON caixa_jornal_chave TO ROLE caixa_supervisor;
GRANT SELECT, INSERT ON caixa_pix TO ROLE caixa_supervisor;
GRANT SELECT ON caixa_arrec TO ROLE caixa_supervisor;
GRANT SELECT ON caixa_parctos_cancelados TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, DELETE ON ativos TO ROLE caixa_supervisor;
GRANT SELECT, INSERT ON acessos TO ROLE caixa_supervisor;
GRANT SELECT ON versao_banco TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE (clo_situacao, clo_data_fecha, clo_hora_fecha, clo_reaberto) ON caixa_lotes TO
    ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE ON controle_conferencia TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, DELETE ON pix_parametros TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE, DELETE ON controle TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE ON controle_marcos TO ROLE caixa_supervisor;
GRANT SELECT ON caixa_jornal_ddl TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE, DELETE ON bancos TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE, DELETE ON operadores TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE, DELETE ON caixa_receitas TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE, DELETE ON tributos_receita TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE, DELETE ON feriados TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE, DELETE ON indices TO ROLE caixa_supervisor;
GRANT SELECT, INSERT, UPDATE, DELETE ON anistia_controle TO ROLE caixa_supervisor;
GRANT EXECUTE ON PROCEDURE caixa_resumo TO ROLE caixa_supervisor;
GRANT EXECUTE ON PROCEDURE total_discriminado TO ROLE caixa_supervisor;
GRANT EXECUTE ON PROCEDURE resumo_kvl TO ROLE caixa_supervisor;
GRANT EXECUTE ON PROCEDURE total_lanctos_hulb TO ROLE caixa_supervisor;
GRANT EXECUTE ON PROCEDURE gera_relatorio_hulb TO ROLE caixa_supervisor;

-- The program that runs this script names itself and its station in the attachment's context. The version
-- row is the script's last statement: every definition above is older than it.
INSERT INTO versao_banco (vb_versao, vb_data, vb_programa, vb_estacao, vb_programa_minimo, vb_descricao)
VALUES (6, CURRENT_TIMESTAMP, COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'ORV_PROGRAMA'), 'schema.sql'),
        RDB$GET_CONTEXT('USER_SESSION', 'ORV_ESTACAO'), '0.3', 'Banco de dados novo');
