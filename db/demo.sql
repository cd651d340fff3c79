-- ORV - CAIXA: a demonstration organization, applied after schema.sql.
-- Its FEBRABAN code '9999' falls under the general rules; the administration tool may replace it.

INSERT INTO controle (ct_codigo, ct_ano, ct_razao, ct_sigla, ct_ender, ct_compl, ct_cidade, ct_uf, ct_cep,
                      ct_cnpj, ct_fone, ct_atividade, ct_empresa, ct_cod_febraban, ct_juros, ct_tipo_juros,
                      ct_multa, ct_uf_atual, ct_uf_agua, ct_multa_juros, ct_inic_atu, ct_legislacao, ct_email,
                      ct_home_page, ct_versao, ct_principal, ct_logotipo, ct_dirarquivosalvar, ct_mascarasalvar,
                      ct_pathfebraban, ct_porta, ct_protprotocolo, ct_protip, ct_protporta, ct_protbd,
                      ct_protusuario, ct_protsenha, ct_taxacobhulb, ct_codbarraspago)
VALUES (1, EXTRACT(YEAR FROM CURRENT_DATE), 'PREFEITURA MUNICIPAL DE CORVELINA', 'PMC',
        'PRAÇA DA MATRIZ, 100', 'CENTRO', 'CORVELINA', 'MG', '37999000',
        '12345678000195', '(35) 5555-0100', NULL, NULL, '9999', 1.0000, 'M',
        2.0000, 4.1235, 3.2750, 'N', 'I', NULL, 'tesouraria@corvelina.example',
        'www.corvelina.example', NULL, 'S', NULL, NULL, NULL,
        NULL, 'LPT1', 'L', NULL, NULL, NULL,
        NULL, NULL, 1.5000, 'N');

-- Three cash desks, and one row of another kind that every desk list must leave out.
INSERT INTO bancos VALUES (1, 'CAIXA 01 - TESOURARIA', 'CX01', NULL, 0, 'P');
INSERT INTO bancos VALUES (2, 'CAIXA 02 - TESOURARIA', 'CX02', NULL, 0, 'P');
INSERT INTO bancos VALUES (3, 'CAIXA 03 - ATENDIMENTO', 'CX03', NULL, 0, 'P');
INSERT INTO bancos VALUES (4, 'BANCO ARRECADADOR', 'BCO ARREC', NULL, 0, 'B');

INSERT INTO operadores VALUES (1, 'MARIA APARECIDA SOUZA', 'MARIA');
INSERT INTO operadores VALUES (2, 'JOSÉ CARLOS PEREIRA', 'ZÉ CARLOS');
INSERT INTO operadores VALUES (3, 'ANA PAULA RODRIGUES', 'ANINHA');

-- Revenues: cr_cod, cr_nome, cr_sigla, fine, interest, correction, extra 1 to 3, discount, type, origin.
-- Taxes send their fine, interest, correction and discount to revenues 3, 4, 5 and 16.
INSERT INTO caixa_receitas VALUES (1, 'TARIFA HULB', 'HULB', 0, 0, 0, 0, 0, 0, 0, 'E', 'C');
INSERT INTO caixa_receitas VALUES (2, 'IPTU', 'IPTU', 3, 4, 5, 0, 0, 0, 16, 'E', 'C');
INSERT INTO caixa_receitas VALUES (3, 'MULTA DE MORA', 'MULT', 0, 0, 0, 0, 0, 0, 0, 'E', 'C');
INSERT INTO caixa_receitas VALUES (4, 'JUROS DE MORA', 'JURO', 0, 0, 0, 0, 0, 0, 0, 'E', 'C');
INSERT INTO caixa_receitas VALUES (5, 'CORREÇÃO MONETÁRIA', 'CORR', 0, 0, 0, 0, 0, 0, 0, 'E', 'C');
INSERT INTO caixa_receitas VALUES (6, 'ISSQN', 'ISS', 3, 4, 5, 0, 0, 0, 16, 'E', 'C');
INSERT INTO caixa_receitas VALUES (7, 'ITBI', 'ITBI', 3, 4, 5, 0, 0, 0, 16, 'E', 'C');
INSERT INTO caixa_receitas VALUES (8, 'TAXA DE LICENÇA', 'TLIC', 3, 4, 5, 0, 0, 0, 16, 'E', NULL);
INSERT INTO caixa_receitas VALUES (9, 'TAXA DE EXPEDIENTE', 'TEXP', 0, 0, 0, 0, 0, 0, 0, 'E', NULL);
INSERT INTO caixa_receitas VALUES (10, 'TRANSFERENCIA HULB', 'THUL', 0, 0, 0, 0, 0, 0, 0, 'S', 'C');
INSERT INTO caixa_receitas VALUES (11, 'DÍVIDA ATIVA', 'DATV', 3, 4, 5, 0, 0, 0, 16, 'E', 'C');
INSERT INTO caixa_receitas VALUES (12, 'FUNDO DE CAIXA TESOURARIA', 'FCTE', 0, 0, 0, 0, 0, 0, 0, 'E', 'A');
INSERT INTO caixa_receitas VALUES (13, 'FUNDO DE TROCO', 'FTRO', 0, 0, 0, 0, 0, 0, 0, 'E', 'F');
INSERT INTO caixa_receitas VALUES (14, 'PAGAMENTOS DIVERSOS', 'PGDV', 0, 0, 0, 0, 0, 0, 0, 'S', 'C');
INSERT INTO caixa_receitas VALUES (15, 'RETIRADA PARA TESOURARIA', 'RETT', 0, 0, 0, 0, 0, 0, 0, 'S', 'A');
INSERT INTO caixa_receitas VALUES (16, 'DESCONTOS CONCEDIDOS', 'DESC', 0, 0, 0, 0, 0, 0, 0, 'S', 'C');
INSERT INTO caixa_receitas VALUES (20, 'TAXAS DE PROTOCOLO', 'PROT', 0, 0, 0, 0, 0, 0, 0, 'E', 'C');

-- Tax codes of the organization's slips: (organization, tax, kind of debt) -> revenue.
INSERT INTO tributos_receita VALUES ('9999', 1, 1, 2, '000000');
INSERT INTO tributos_receita VALUES ('9999', 1, 2, 11, '000000');
INSERT INTO tributos_receita VALUES ('9999', 2, 1, 6, '000000');
INSERT INTO tributos_receita VALUES ('9999', 2, 2, 11, '000000');
INSERT INTO tributos_receita VALUES ('9999', 3, 1, 7, '000000');
INSERT INTO tributos_receita VALUES ('9999', 4, 1, 8, '000000');
INSERT INTO tributos_receita VALUES ('9999', 5, 5, 9, '000000');

SET TERM ^ ;

-- This year's fixed-date national holidays; each is paid on the next day that is neither a weekend
-- nor another holiday.
EXECUTE BLOCK
AS
DECLARE ano INTEGER;
DECLARE dia DATE;
DECLARE util DATE;
BEGIN
    ano = EXTRACT(YEAR FROM CURRENT_DATE);
    INSERT INTO feriados VALUES (CAST(:ano || '-01-01' AS DATE), 'CONFRATERNIZAÇÃO UNIVERSAL', NULL, 'N');
    INSERT INTO feriados VALUES (CAST(:ano || '-04-21' AS DATE), 'TIRADENTES', NULL, 'N');
    INSERT INTO feriados VALUES (CAST(:ano || '-05-01' AS DATE), 'DIA DO TRABALHO', NULL, 'N');
    INSERT INTO feriados VALUES (CAST(:ano || '-09-07' AS DATE), 'INDEPENDÊNCIA DO BRASIL', NULL, 'N');
    INSERT INTO feriados VALUES (CAST(:ano || '-10-12' AS DATE), 'NOSSA SENHORA APARECIDA', NULL, 'N');
    INSERT INTO feriados VALUES (CAST(:ano || '-11-02' AS DATE), 'FINADOS', NULL, 'N');
    INSERT INTO feriados VALUES (CAST(:ano || '-11-15' AS DATE), 'PROCLAMAÇÃO DA REPÚBLICA', NULL, 'N');
    INSERT INTO feriados VALUES (CAST(:ano || '-11-20' AS DATE), 'CONSCIÊNCIA NEGRA', NULL, 'N');
    INSERT INTO feriados VALUES (CAST(:ano || '-12-25' AS DATE), 'NATAL', NULL, 'N');
    FOR SELECT fer_data FROM feriados WHERE EXTRACT(YEAR FROM fer_data) = :ano INTO :dia
    DO
    BEGIN
        util = dia + 1;
        WHILE (EXTRACT(WEEKDAY FROM util) IN (0, 6)
               OR EXISTS (SELECT 1 FROM feriados WHERE fer_data = :util)) DO
            util = util + 1;
        UPDATE feriados SET fer_proxima_data = :util WHERE fer_data = :dia;
    END
END^

-- Two years of monthly indices ending this month, growing by 0.4 % a month.
EXECUTE BLOCK
AS
DECLARE mes DATE;
DECLARE i INTEGER;
DECLARE valor NUMERIC(18,4);
BEGIN
    mes = DATEADD(-23 MONTH TO CURRENT_DATE - EXTRACT(DAY FROM CURRENT_DATE) + 1);
    valor = 100.0000;
    i = 0;
    WHILE (i < 24) DO
    BEGIN
        INSERT INTO indices VALUES (EXTRACT(MONTH FROM :mes), EXTRACT(YEAR FROM :mes), :valor, 1.0000, 'M');
        valor = CAST(valor * 1.0040 AS NUMERIC(18,4));
        mes = DATEADD(1 MONTH TO mes);
        i = i + 1;
    END
END^

SET TERM ; ^
