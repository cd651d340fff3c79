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

-- The slip register as the taxation module keeps it: instalments of three taxpayers paid by bank slip, whose
-- "Nosso nº" is the instalment's number here, and one instalment still due.
INSERT INTO caixa_arrec VALUES (392101, '1', '2026', '01', 4521, 1, 120.0000, '2026-03-10', 'P');
INSERT INTO caixa_arrec VALUES (392102, '1', '2026', '02', 4521, 1, 120.0000, '2026-03-10', 'P');
INSERT INTO caixa_arrec VALUES (392103, '2', '2026', '03', 7788, 0, 345.6000, '2026-03-10', 'P');
INSERT INTO caixa_arrec VALUES (392104, '1', '2025', '05', 10342, 2, 98.4000, '2026-03-10', 'P');
INSERT INTO caixa_arrec VALUES (392105, '4', '2026', '01', 7788, 0, 512.0000, '2026-03-10', 'P');
INSERT INTO caixa_arrec VALUES (392106, '1', '2026', '03', 4521, 1, 120.0000, '2026-04-10', 'D');

-- Two closed batches of March 2026 that took those bank slips, and one receipt keyed by its revenue code,
-- so that the entries by value and by taxpayer have something to list.
INSERT INTO caixa_lotes VALUES (1, 1, '2026-03-09', '08:00:00', 'F', '2026-03-09', '17:02:10', NULL);
INSERT INTO caixa_lotes VALUES (2, 2, '2026-03-10', '08:05:00', 'F', '2026-03-10', '16:48:31', NULL);
INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, cla_operacao,
                               cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor,
                               cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_desc, cla_vr_total, cla_pagto,
                               cla_nro_cheque, cla_vr_troco, cla_vr_cheque, cla_data_aut, cla_hora_aut,
                               cla_tipo_lanc, cla_empresa, cla_nossonro, cla_codcedente, cla_vr_dinheiro,
                               cla_vr_pago)
VALUES (1, 1, '2026-03-09', 1, 2, 'BB', 'N', '03396138100000120000039200010103921010000068', 'R', '2026-03-10',
        120.0000, 120.00, 0, 0, 0, 0, 120.00, 'D', 0, 0, 0, '2026-03-09', '09:14:02', 0, '0392', '0392101',
        '00392000101', 0, 0);
INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, cla_operacao,
                               cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor,
                               cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_desc, cla_vr_total, cla_pagto,
                               cla_nro_cheque, cla_vr_troco, cla_vr_cheque, cla_data_aut, cla_hora_aut,
                               cla_tipo_lanc, cla_empresa, cla_nossonro, cla_codcedente, cla_vr_dinheiro,
                               cla_vr_pago)
VALUES (1, 1, '2026-03-09', 2, 6, 'BB', 'N', '03397138100000345600039200010103921030000048', 'R', '2026-03-10',
        345.6000, 345.60, 0, 0, 0, 0, 345.60, 'D', 0, 4.40, 0, '2026-03-09', '10:41:37', 0, '0392', '0392103',
        '00392000101', 0, 0);
INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, cla_operacao,
                               cla_movimento, cla_valor, cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_desc,
                               cla_vr_total, cla_pagto, cla_nro_cheque, cla_vr_troco, cla_vr_cheque, cla_data_aut,
                               cla_hora_aut, cla_tipo_lanc, cla_empresa, cla_vr_dinheiro, cla_vr_pago)
VALUES (1, 1, '2026-03-09', 3, 9, 'RG', 'N', 35.50, 0, 0, 0, 0, 35.50, 'D', 0, 14.50, 0, '2026-03-09',
        '11:03:55', 0, '0392', 0, 0);
INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, cla_operacao,
                               cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor,
                               cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_desc, cla_vr_total, cla_pagto,
                               cla_nro_cheque, cla_vr_troco, cla_vr_cheque, cla_data_aut, cla_hora_aut,
                               cla_tipo_lanc, cla_empresa, cla_nossonro, cla_codcedente, cla_vr_dinheiro,
                               cla_vr_pago)
VALUES (2, 2, '2026-03-10', 1, 2, 'BB', 'N', '03391138100000120000039200010103921020000058', 'R', '2026-03-10',
        120.0000, 120.00, 0, 0, 0, 0, 120.00, 'D', 0, 0, 0, '2026-03-10', '08:37:20', 0, '0392', '0392102',
        '00392000101', 0, 0);
INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, cla_operacao,
                               cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor,
                               cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_desc, cla_vr_total, cla_pagto,
                               cla_nro_cheque, cla_vr_troco, cla_vr_cheque, cla_data_aut, cla_hora_aut,
                               cla_tipo_lanc, cla_empresa, cla_nossonro, cla_codcedente, cla_vr_dinheiro,
                               cla_vr_pago)
VALUES (2, 2, '2026-03-10', 2, 11, 'BB', 'N', '03397138100000098400039200010103921040000038', 'R', '2026-03-10',
        98.4000, 98.40, 0, 0, 0, 0, 98.40, 'D', 0, 1.60, 0, '2026-03-10', '13:26:08', 0, '0392', '0392104',
        '00392000101', 0, 0);
INSERT INTO caixa_lancamentos (cla_caixa, cla_operador, cla_data, cla_sequencia, cla_receita, cla_operacao,
                               cla_movimento, cla_barra, cla_moeda, cla_data_vencto, cla_vr_barra, cla_valor,
                               cla_vr_corr, cla_vr_multa, cla_vr_juros, cla_vr_desc, cla_vr_total, cla_pagto,
                               cla_nro_cheque, cla_vr_troco, cla_vr_cheque, cla_data_aut, cla_hora_aut,
                               cla_tipo_lanc, cla_empresa, cla_nossonro, cla_codcedente, cla_vr_dinheiro,
                               cla_vr_pago)
VALUES (2, 2, '2026-03-10', 3, 8, 'BB', 'N', '03395138100000512000039200010103921050000028', 'R', '2026-03-10',
        512.0000, 512.00, 0, 0, 0, 0, 512.00, 'D', 0, 0, 0, '2026-03-10', '15:50:44', 0, '0392', '0392105',
        '00392000101', 0, 0);
