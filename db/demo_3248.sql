-- ORV - CAIXA: the demonstration organization as 3248, applied after demo.sql once its code is set.
-- Its slips decide their revenue themselves (no tax-code link is read); the index register prices the
-- fiscal unit month by month; the slip register knows a few instalments.

-- Revenue 16 books the instalment plans of its slips: the discounts move to 17.
INSERT INTO caixa_receitas VALUES (17, 'DESCONTOS CONCEDIDOS', 'DESC', 0, 0, 0, 0, 0, 0, 0, 'S', 'C');
UPDATE caixa_receitas SET cr_desconto = 17 WHERE cr_desconto = 16;
UPDATE caixa_receitas SET cr_nome = 'PARCELAMENTO DE DÉBITOS', cr_sigla = 'PARC', cr_multa = 3, cr_juros = 4,
                          cr_correcao = 5, cr_desconto = 17, cr_tipo = 'E'
 WHERE cr_cod = 16;
INSERT INTO caixa_receitas VALUES (18, 'TAXAS DIVERSAS', 'TXDV', 3, 4, 5, 0, 0, 0, 17, 'E', 'C');
INSERT INTO caixa_receitas VALUES (19, 'CONTRIBUIÇÃO DE MELHORIA', 'CMEL', 3, 4, 5, 0, 0, 0, 17, 'E', 'C');
INSERT INTO caixa_receitas VALUES (22, 'DÍVIDA ATIVA PARCELADA', 'DAPC', 3, 4, 5, 0, 0, 0, 17, 'E', 'C');
INSERT INTO caixa_receitas VALUES (75, 'ISSQN FIXO', 'ISSF', 0, 0, 0, 0, 0, 0, 0, 'E', 'C');
INSERT INTO caixa_receitas VALUES (76, 'TRIBUTOS MUNICIPAIS', 'TRIB', 3, 4, 5, 0, 0, 0, 17, 'E', 'C');
INSERT INTO caixa_receitas VALUES (77, 'MULTAS ADMINISTRATIVAS', 'MADM', 0, 0, 0, 0, 0, 0, 0, 'E', 'C');
INSERT INTO caixa_receitas VALUES (78, 'ALVARÁS E LICENÇAS', 'ALVA', 0, 0, 0, 0, 0, 0, 0, 'E', 'C');

-- Instalments of the slip register: one paid, one cancelled (its slip asks before it is taken).
INSERT INTO caixa_arrec VALUES (250001, '76', '2027', '01', 4521, 0, 60.0000, '2027-04-10', 'P');
INSERT INTO caixa_arrec VALUES (250002, '76', '2027', '02', 4521, 0, 60.0000, '2027-05-10', 'C');

-- A slip already taken is asked about before it is taken again.
UPDATE controle SET ct_codbarraspago = 'S' WHERE ct_codigo = 1;

SET TERM ^ ;

-- The fiscal unit's value of every month from January 2020 to this month: this month's is the current
-- value of the organization row, each earlier month 0.4 % less. A zero factor: slips of an earlier year
-- are corrected to today's value.
EXECUTE BLOCK
AS
DECLARE mes DATE;
DECLARE valor NUMERIC(18,4);
BEGIN
    DELETE FROM indices;
    SELECT ct_uf_atual FROM controle WHERE ct_codigo = 1 INTO :valor;
    mes = CURRENT_DATE - EXTRACT(DAY FROM CURRENT_DATE) + 1;
    WHILE (mes >= DATE '2020-01-01') DO
    BEGIN
        INSERT INTO indices VALUES (EXTRACT(MONTH FROM :mes), EXTRACT(YEAR FROM :mes), :valor, 0, NULL);
        valor = CAST(valor / 1.0040 AS NUMERIC(18,4));
        mes = DATEADD(-1 MONTH TO mes);
    END
END^

SET TERM ; ^
