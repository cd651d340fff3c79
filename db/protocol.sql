-- ORV - CAIXA: the protocol system's database, as far as the protocol settlement uses it.
-- For tests and demonstrations; a real installation keeps its own.

-- One row per year with that year's two-character protocol code.
CREATE TABLE controle (
    ct_ano           INTEGER NOT NULL,
    ct_cod_protocolo CHAR(2),
    CONSTRAINT pk_controle PRIMARY KEY (ct_ano)
);

-- Protocol slips. Settlement fills the payment columns; clearing a reversed receipt empties them.
-- The credit date is gr_dtcredito, the name both settlement statements use.
CREATE TABLE guias (
    gr_ano       INTEGER NOT NULL,
    gr_numero    INTEGER NOT NULL,
    gr_banco     INTEGER,
    gr_dt_pgto   DATE,
    gr_vr_aut    NUMERIC(18,2),
    gr_nr_aut    INTEGER,
    gr_dtcredito DATE,
    CONSTRAINT pk_guias PRIMARY KEY (gr_ano, gr_numero)
);

-- Banks; a cash desk is found by its code followed by "00" (desk 3 is "300").
CREATE TABLE banco (
    ba_id   INTEGER NOT NULL,
    ba_cod  VARCHAR(10) NOT NULL,
    ba_nome VARCHAR(60),
    CONSTRAINT pk_banco PRIMARY KEY (ba_id),
    CONSTRAINT uq_banco_cod UNIQUE (ba_cod)
);
