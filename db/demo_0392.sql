-- ORV - CAIXA: the demonstration organization as 0392, applied after demo.sql once its code is set.

-- Its numbered guides are linked by their guide code (tax 05, system 01), and its tax code 51 has a kind
-- of debt of its own.
UPDATE tributos_receita SET tr_guia = '050196'
 WHERE tr_cod_febraban = '0392' AND tr_tributo = 5 AND tr_tipo = 5;
INSERT INTO tributos_receita VALUES ('0392', 51, 51, 11, '000000');

-- A slip already taken is asked about before it is taken again.
UPDATE controle SET ct_codbarraspago = 'S' WHERE ct_codigo = 1;

-- Two amnesty programmes: last year's, over, and the one in force from the start of this year to the end
-- of the next (half the fine and the interest of this year's debts and of registered debt).
INSERT INTO anistia_controle VALUES (1, DATEADD(-1 YEAR TO CURRENT_DATE - EXTRACT(YEARDAY FROM CURRENT_DATE)),
                                     CURRENT_DATE - EXTRACT(YEARDAY FROM CURRENT_DATE) - 1,
                                     'LEI COMPLEMENTAR MUNICIPAL Nº 180', 'ENCERRADO', NULL,
                                     100.00, 100.00, 100.00, 'N', 'S', 'N');
INSERT INTO anistia_controle VALUES (2, CURRENT_DATE - EXTRACT(YEARDAY FROM CURRENT_DATE),
                                     DATEADD(2 YEAR TO CURRENT_DATE - EXTRACT(YEARDAY FROM CURRENT_DATE)) - 1,
                                     'LEI COMPLEMENTAR MUNICIPAL Nº 214 - PROGRAMA DE RECUPERAÇÃO FISCAL',
                                     'EXERCÍCIO E DÍVIDA ATIVA', NULL, 50.00, 50.00, 0.00, 'S', 'S', 'N');
